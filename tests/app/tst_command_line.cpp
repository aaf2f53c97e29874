// The options: good lines give the settings the dialog would store for those
// slider values; bad ones give one exact line on standard error and status 2
// from the real program, before anything needs a display.

#include <QProcess>
#include <QtTest>

#include "app/command_line.h"
#include "app/option_table.h"
#include "app/report/text_layout.h"
#include "core/settings/machine_settings.h"

using namespace karamerio;

// Qt Test calls each _data slot first and then runs its twin once per row, so column names and
// types must match the QFETCH lines. badLines and hostileArguments check a line twice, through
// parseCommandLine and through the started program; the other tests stay inside this process.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodLines_data();
    void goodLines();
    void badLines_data();
    void badLines();
    void hostileArguments_data();
    void hostileArguments();
    void helpFitsEightyColumns();
    void helpEndsWithTheAddresses_data();
    void helpEndsWithTheAddresses();
    void toolkitOptionsPassThrough();
};

void TestCommandLine::goodLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    // The sliders the settings dialog opens with: jackpot, reach, efficiency,
    // speed; and the efficiency as held (the default 18.5 stays unless named).
    QTest::addColumn<QList<int>>("sliders");
    QTest::addColumn<float>("efficiency");
    QTest::addColumn<QString>("detail"); // seed, games, runs, jobs, format, history

    // The modes travel as plain ints, so the enum needs no meta type registration to be a column.
    const int window = static_cast<int>(CommandLine::Mode::Window);
    const int simulate = static_cast<int>(CommandLine::Mode::Simulate);
    // The last column reads left to right: no seed, 0 games, 1 run, no job count, text format, no
    // history. A dash means an optional that was left unset.
    QTest::newRow("nothing") << QStringList{} << window << QList<int>{240, 5, 18, 10} << 18.5f
                             << "- 0 1 - text 0";
    // A seed of 0 must come out as "0" and not as "-": a given zero differs from no seed at all.
    QTest::newRow("lowest ends") << QStringList{"--jackpot",    "20", "--reach", "2",
                                                "--efficiency", "1",  "--speed", "1",
                                                "--seed",       "0"}
                                 << window << QList<int>{20, 2, 1, 1} << 1.0f << "0 0 1 - text 0";
    // The same options in their "=" form. The seed is 2^64 - 1, which a signed 64-bit parse would
    // refuse.
    QTest::newRow("highest ends") << QStringList{"--jackpot=500", "--reach=50", "--efficiency=100",
                                                 "--speed=200", "--seed=18446744073709551615"}
                                  << window << QList<int>{500, 50, 100, 200} << 100.0f
                                  << "18446744073709551615 0 1 - text 0";
    // The settings hold the reach as a probability, so this row checks that 1 in 7 survives the
    // way there and back without landing on a neighbouring slider position.
    QTest::newRow("reach 7 reopens at 7")
        << QStringList{"--reach", "7"} << window << QList<int>{240, 7, 18, 10} << 18.5f
        << "- 0 1 - text 0";
    QTest::newRow("simulate, fewest") << QStringList{"--simulate", "1"} << simulate
                                      << QList<int>{240, 5, 18, 10} << 18.5f << "- 1 1 - text 0";
    // Games, runs and jobs stand at the upper ends of their ranges; the games do not fit in 32
    // bits. One more game is refused in badLines_data.
    QTest::newRow("simulate, everything")
        << QStringList{"--simulate", "1000000000000", "--runs", "1000000",   "--jobs",
                       "1024",       "--format",      "csv",    "--history", "--seed",
                       "9",          "--efficiency",  "40"}
        << simulate << QList<int>{240, 5, 40, 10} << 40.0f << "9 1000000000000 1000000 1024 csv 1";
    // --format stands before --simulate here: an option that goes with a simulation may precede
    // the one that asks for it.
    QTest::newRow("simulate, json")
        << QStringList{"--format", "json", "--simulate", "5"} << simulate
        << QList<int>{240, 5, 18, 10} << 18.5f << "- 5 1 - json 0";
    // The slider holds whole numbers, so it shows 18 while the setting keeps 18.5; that is why the
    // efficiency has a column of its own.
    QTest::newRow("efficiency 18.5, as the dialog holds it")
        << QStringList{"--efficiency", "18.5", "--jackpot", "100"} << window
        << QList<int>{100, 5, 18, 10} << 18.5f << "- 0 1 - text 0";
    // "--see" is long enough to single out --seed, where "--s" would also fit --speed, --simulate
    // and --save. An abbreviation takes its value after a space or after "=", like the full name.
    QTest::newRow("abbreviations")
        << QStringList{"--sim", "5", "--see=3", "--form", "json", "--hist", "--eff", "40"}
        << simulate << QList<int>{240, 5, 40, 10} << 40.0f << "3 5 1 - json 1";
    QTest::newRow("-- ends the options")
        << QStringList{"--simulate", "5", "--"} << simulate << QList<int>{240, 5, 18, 10}
        << 18.5f << "- 5 1 - text 0";
    // The sliders say 240 although the line names 100: goodLines returns once a help or version
    // mode matches, so the remaining columns of these rows are fillers and are not compared.
    QTest::newRow("help wins") << QStringList{"--jackpot", "100", "-h"}
                               << static_cast<int>(CommandLine::Mode::Help)
                               << QList<int>{240, 5, 18, 10} << 18.5f << "- 0 1 - text 0";
    for (const char* version : {"-V", "-v", "--version"}) {
        // addRow formats the name, which gives each spelling a row of its own to be reported
        // under.
        QTest::addRow("version, %s", version)
            << QStringList{version} << static_cast<int>(CommandLine::Mode::Version)
            << QList<int>{240, 5, 18, 10} << 18.5f << "- 0 1 - text 0";
    }
}

void TestCommandLine::goodLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QList<int>, sliders);
    QFETCH(float, efficiency);
    QFETCH(QString, detail);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    // QCOMPARE leaves the function when it fails, so everything below looks at a line that was
    // accepted. Comparing texts rather than testing for emptiness prints the unexpected message.
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    const CommandLine& line = parsed.line;
    QCOMPARE(static_cast<int>(line.mode), mode);
    if (line.mode == CommandLine::Mode::Help || line.mode == CommandLine::Mode::Version) {
        return;
    }

    // The order matters: defaults first, then the command line over them, then the sliders read
    // back. Options not named must keep their defaults, so "--jackpot 100" alone gives 100, 5, 18,
    // 10.
    MachineSettings settings;
    setDefaultSettings(settings);
    applySettings(line, settings);
    const SliderValues opened = sliderValuesFrom(settings);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE((QList<int>{opened.jackpotDenominator, opened.reachDenominator, opened.spinEfficiency,
                         opened.speedInterval}),
             sliders);
    // The expected probability comes from the slider's own conversion instead of a number written
    // here, so the option and the dialog cannot drift apart unnoticed.
    QCOMPARE(settings.reachProbability, reachProbabilityFromSlider(sliders[1]));
    // The slider comparison cannot tell 18 from 18.5, since both show as 18; this one can.
    QCOMPARE(settings.spinEfficiency, efficiency);

    // Indexed by the enumerator's value, so the order here must follow the order of the format
    // enum. A format added there needs its name here too, or the index runs past the end.
    const char* formats[] = {"text", "json", "csv"};
    // Each arg() fills the lowest placeholder still open, so the calls must stay in the order of
    // the detail column.
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(line.seed ? QString::number(*line.seed) : QStringLiteral("-"))
                            .arg(line.games)
                            .arg(line.runs)
                            .arg(line.jobs ? QString::number(*line.jobs) : QStringLiteral("-"))
                            .arg(QLatin1String(formats[static_cast<int>(line.format)]))
                            .arg(line.history ? 1 : 0);
    QCOMPARE(got, detail);
}

void TestCommandLine::badLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // The shared start of the message; each row appends the refused argument in its quotes.
    const QString jackpot = QStringLiteral("--jackpot takes a whole number from 20 to 500, not ");
    QTest::newRow("jackpot one below") << QStringList{"--jackpot", "19"} << jackpot + "'19'";
    // The window's planner holds twelve digits; --simulate takes more.
    QTest::newRow("a window's budget of thirteen digits")
        << QStringList{"--budget", "1000000000000"}
        << "--budget takes at most 999999999999 yen for the window";
    // 0 falls outside the option's full range, so the message names that range, whose upper end
    // lies above the window's own limit in the row before.
    QTest::newRow("a window's budget of 0")
        << QStringList{"--budget", "0"}
        << "--budget takes a whole number from 1 to 1000000000000000, not '0'";
    QTest::newRow("jackpot one above") << QStringList{"--jackpot=501"} << jackpot + "'501'";
    // Read as a real number this would be 200, well inside the range; it is refused for its form,
    // as is the signed 240 below.
    QTest::newRow("jackpot garbage") << QStringList{"--jackpot", "2e2"} << jackpot + "'2e2'";
    QTest::newRow("jackpot signed") << QStringList{"--jackpot", "+240"} << jackpot + "'+240'";
    // An empty value after "=" is still a value, so the message is about the range and not the
    // "needs a value" that a bare --seed at the end gets.
    QTest::newRow("jackpot empty") << QStringList{"--jackpot="} << jackpot + "''";
    QTest::newRow("reach one below")
        << QStringList{"--reach", "1"} << "--reach takes a whole number from 2 to 50, not '1'";
    QTest::newRow("reach one above")
        << QStringList{"--reach", "51"} << "--reach takes a whole number from 2 to 50, not '51'";
    const QString efficiency =
        QStringLiteral("--efficiency takes a whole number from 1 to 100 or 18.5, not ");
    QTest::newRow("efficiency zero") << QStringList{"--efficiency", "0"} << efficiency + "'0'";
    // The dialog holds 18.5 and no other fraction.
    QTest::newRow("efficiency real") << QStringList{"--efficiency", "18.4"} << efficiency + "'18.4'";
    // Equal to 18.5 as a number, yet refused: the spelling counts, so a numeric comparison in the
    // parser would break this row.
    QTest::newRow("efficiency 18.50") << QStringList{"--efficiency", "18.50"}
                                      << efficiency + "'18.50'";
    // "--" ends the options, and the program takes no other argument.
    QTest::newRow("argument after --")
        << QStringList{"--simulate", "9", "--", "--seed", "3"} << "unexpected argument '--seed'";
    // An abbreviation names one option or is refused with every candidate.
    QTest::newRow("ambiguous abbreviation")
        << QStringList{"--simulate", "9", "--re", "3"}
        << "option '--re' is ambiguous; possibilities: '--reach' '--resume' '--record'";
    // The message quotes the name without its "=3" and lists all four candidates.
    QTest::newRow("ambiguous abbreviation with a value")
        << QStringList{"--s=3"}
        << "option '--s' is ambiguous; possibilities: '--seed' '--speed' '--simulate' '--save'";
    // Once an abbreviation is resolved, messages use the full name: "--hist" is reported as
    // '--history'.
    QTest::newRow("abbreviation of a flag with a value")
        << QStringList{"--simulate", "9", "--hist=1"} << "option '--history' takes no value";
    // Repeats are counted by the option meant, not by the spelling typed.
    QTest::newRow("abbreviation given twice")
        << QStringList{"--sim", "9", "--simulate", "9"} << "--simulate is given more than once";
    // The name before "=" is empty. An empty text is a prefix of every option name, but it must be
    // reported as unknown and not as ambiguous.
    QTest::newRow("nothing after the dashes") << QStringList{"--="} << "unknown option '--'";
    QTest::newRow("speed one above")
        << QStringList{"--speed", "201"} << "--speed takes a whole number from 1 to 200, not '201'";
    QTest::newRow("seed one past 2^64 - 1")
        << QStringList{"--seed", "18446744073709551616"}
        << "--seed takes a whole number from 0 to 18446744073709551615, not "
           "'18446744073709551616'";
    // The word after --seed is taken as its value even though it begins with a dash, so the
    // complaint is about the range and not about an unknown option "-1".
    QTest::newRow("seed negative")
        << QStringList{"--seed", "-1"}
        << "--seed takes a whole number from 0 to 18446744073709551615, not '-1'";
    QTest::newRow("no games") << QStringList{"--simulate", "0"}
                              << "--simulate takes a whole number from 1 to 1000000000000, not '0'";
    QTest::newRow("too many games")
        << QStringList{"--simulate", "1000000000001"}
        << "--simulate takes a whole number from 1 to 1000000000000, not '1000000000001'";
    QTest::newRow("runs zero") << QStringList{"--simulate", "9", "--runs", "0"}
                               << "--runs takes a whole number from 1 to 1000000, not '0'";
    QTest::newRow("jobs zero") << QStringList{"--simulate", "9", "--jobs", "0"}
                               << "--jobs takes a whole number from 1 to 1024, not '0'";
    QTest::newRow("format") << QStringList{"--simulate", "9", "--format", "xml"}
                            << "--format takes text, json or csv, not 'xml'";
    // Repeating the same value is refused as well; no comparison of the two excuses it.
    QTest::newRow("duplicate") << QStringList{"--seed", "1", "--seed", "1"}
                               << "--seed is given more than once";
    QTest::newRow("duplicate flag") << QStringList{"--simulate", "9", "--history", "--history"}
                                    << "--history is given more than once";
    QTest::newRow("runs without simulate")
        << QStringList{"--runs", "2"} << "--runs needs --simulate";
    QTest::newRow("history without simulate")
        << QStringList{"--history"} << "--history needs --simulate";
    QTest::newRow("missing value") << QStringList{"--seed"} << "option '--seed' needs a value";
    QTest::newRow("value for a flag")
        << QStringList{"--simulate", "9", "--history=yes"} << "option '--history' takes no value";
    QTest::newRow("unknown") << QStringList{"--fast"} << "unknown option '--fast'";
    QTest::newRow("unknown with a value") << QStringList{"--fast=1"} << "unknown option '--fast'";
    QTest::newRow("unknown short") << QStringList{"-x"} << "unknown option '-x'";
    // A single dash does not introduce a long name, and the word is reported whole rather than
    // split into short options.
    QTest::newRow("one dash, long name") << QStringList{"-seed", "1"} << "unknown option '-seed'";
    // Qt's options are passed on, but the parser still has to know which of them take a value to
    // notice that this one is missing.
    QTest::newRow("toolkit option without its value")
        << QStringList{"--seed", "1", "-platform"} << "option '-platform' needs a value";
    QTest::newRow("stray word") << QStringList{"go"} << "unexpected argument 'go'";
    // A dash alone counts as an ordinary argument, not as an option with an empty name.
    QTest::newRow("lone dash") << QStringList{"-"} << "unexpected argument '-'";
    // Qt's options are the window's: a simulation refuses them.
    QTest::newRow("-display with --simulate")
        << QStringList{"--simulate", "9", "-display", ":1"}
        << "'-display' is an option of the window, not of --simulate";
    // The window's option comes before --simulate here, so the refusal cannot rest on having seen
    // --simulate already when the option is met.
    QTest::newRow("--platform with --simulate")
        << QStringList{"--platform", "offscreen", "--simulate", "9"}
        << "'--platform' is an option of the window, not of --simulate";
    QTest::newRow("-reverse with --simulate")
        << QStringList{"--simulate", "9", "-reverse"}
        << "'-reverse' is an option of the window, not of --simulate";
    // The message drops the "=Fusion" and names the option alone.
    QTest::newRow("-style= with --simulate")
        << QStringList{"--simulate", "9", "-style=Fusion"}
        << "'-style' is an option of the window, not of --simulate";
}

void TestCommandLine::badLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(QString::fromStdString(parseCommandLine(arguments).error), error);

    // The real program, without a display: nothing opens, one line, 2.
    QProcess program;
    // QT_QPA_PLATFORM goes as well as the two display variables: set to offscreen, it would let a
    // window open without a display, and a program that opened one before checking its arguments
    // would go unnoticed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    // The whole of standard error is compared, so a single extra line, such as a toolkit warning,
    // fails the row.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             QStringLiteral("karamerio: ") + error +
                 QStringLiteral("\nTry 'karamerio --help' for more information.\n"));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Arguments a message shows: control characters escaped, long ones cut, so
// that the message is one line of printable text whatever was typed.
void TestCommandLine::hostileArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString seed =
        QStringLiteral("--seed takes a whole number from 0 to 18446744073709551615, not ");
    // The doubled backslashes are the point: the message must hold the four visible characters
    // \x1b, not the escape byte itself.
    QTest::newRow("terminal title")
        << QStringList{"--seed", "\x1b]2;x\x07"} << seed + "'\\x1b]2;x\\x07'";
    QTest::newRow("new line") << QStringList{"--seed", "1\n2"} << seed + "'1\\n2'";
    QTest::newRow("tab, return, delete")
        << QStringList{"--seed", "\t\r\x7f"} << seed + "'\\t\\r\\x7f'";
    QTest::newRow("C1 control") << QStringList{"--seed", QString(QChar(0x9b)) + "31m"}
                                << seed + "'\\u009b31m'";
    QTest::newRow("direction override")
        << QStringList{"--seed", QString(QChar(0x202e)) + "21"} << seed + "'\\u202e21'";
    // Printable text outside ASCII is left alone; escaping it would make the message unreadable to
    // whoever typed it.
    QTest::newRow("Japanese, as it is") << QStringList{"--format", "大当たり"}
                                        << "--format takes text, json or csv, not '大当たり'";
    // 48 digits are kept and "..." added. With "karamerio: " (11), the seed text (64) and the
    // quoted argument (53) the line has 128 bytes, inside the 130 that hostileArguments allows.
    // 100000 characters also stay below Linux's limit of 128 KiB for one argument, so the real
    // program can be started with them.
    QTest::newRow("long") << QStringList{"--seed", QString(100000, QLatin1Char('9'))}
                          << seed + "'" + QString(48, QLatin1Char('9')) + "...'";
    // The cut counts the escaped text and never splits an escape: "--" and eleven four-column
    // escapes make 46 columns, and a twelfth would make 50, past the limit of 48.
    QTest::newRow("long and escaped")
        << QStringList{QStringLiteral("--") + QString(60, QChar(0x1b))}
        << "unknown option '--" + QStringLiteral("\\x1b").repeated(11) + "...'";
    QTest::newRow("unknown option") << QStringList{"--\x1b[2J"} << "unknown option '--\\x1b[2J'";
    QTest::newRow("stray word") << QStringList{"a\nb"} << "unexpected argument 'a\\nb'";
}

void TestCommandLine::hostileArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(QString::fromStdString(parseCommandLine(arguments).error), error);

    QProcess program;
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 2);
    const QByteArray shown = program.readAllStandardError();
    const QList<QByteArray> lines = shown.split('\n');
    // A newline from the argument that got through unescaped would make a fourth piece here.
    QCOMPARE(lines.size(), 3); // the message, the hint, and the end of the last line
    for (const char c : shown) {
        // char may be signed, and the UTF-8 bytes of the Japanese row would then be negative and
        // fail the comparison with 0x20.
        const auto byte = static_cast<unsigned char>(c);
        // A failure prints the output in hex, so the control characters it complains of do not
        // reach the terminal of whoever runs the test.
        QVERIFY2(byte == '\n' || (byte >= 0x20 && byte != 0x7f), shown.toHex().constData());
    }
    // The longest message, the seed's, with an argument cut to 48 columns.
    QVERIFY2(lines[0].size() <= 130, lines[0].constData());
}

// --help fits a terminal of 80 columns, and names every option.
void TestCommandLine::helpFitsEightyColumns() {
    const QStringList lines = QString::fromStdString(helpText()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QVERIFY2(displayWidth(line.toStdString()) <= 80, qPrintable(line));
    }
    // Walks the option table itself, so an option added there without a line in the help fails
    // here.
    for (const OptionEntry& option : kOptions) {
        QVERIFY2(lines.filter(QStringLiteral("--%1").arg(QLatin1String(option.name))).size() >= 1,
                 option.name);
    }
    // contains() on a list compares whole lines, so this also pins the indentation and the column
    // where the descriptions start.
    QVERIFY(
        lines.contains(QStringLiteral("  -V, --version               show the version and exit")));
}

// The help's last lines, as a build configured with none, one or both of
// the project's addresses writes them.
void TestCommandLine::helpEndsWithTheAddresses_data() {
    // An empty address stands for one that the build did not configure.
    QTest::addColumn<QString>("bugs");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("ending");
    const QString see = QStringLiteral("See karamerio(6) for the report's fields and the exit "
                                       "statuses.\n");
    // With no address the help stops at the manual page's line, without a trailing blank line.
    QTest::newRow("neither") << QString() << QString() << see;
    QTest::newRow("bugs") << "bugs@karamerio.invalid" << QString()
                          << see + "\nReport bugs to: bugs@karamerio.invalid\n";
    QTest::newRow("home") << QString() << "https://karamerio.invalid/"
                          << see + "\nkaramerio home page: <https://karamerio.invalid/>\n";
    // Both addresses share one blank line before them, bugs first; the home page stands in angle
    // brackets and the address for bugs does not.
    QTest::newRow("both") << "https://karamerio.invalid/bugs" << "https://karamerio.invalid/"
                          << see + "\nReport bugs to: https://karamerio.invalid/bugs\n"
                                   "karamerio home page: <https://karamerio.invalid/>\n";
}

void TestCommandLine::helpEndsWithTheAddresses() {
    QFETCH(QString, bugs);
    QFETCH(QString, home);
    QFETCH(QString, ending);
    // Handing the addresses in lets one test binary cover all four configurations, whatever it was
    // itself built with.
    const QString help =
        QString::fromStdString(helpText({bugs.toStdString(), home.toStdString()}));
    QVERIFY2(help.endsWith(ending), qPrintable(help.right(200)));
}

// Qt's own options are the application object's: they are not ours to
// reject, and -platform and -display are noted for the display check.
void TestCommandLine::toolkitOptionsPassThrough() {
    // Mixes one and two dashes, values after a space and after "=", and options without a value.
    // If the parser did not take ":3" or "+0+0" along with its option, it would meet a stray word
    // and report an error. --seed and --jackpot stand among them to show that it finds its place
    // again after each.
    const ParsedCommandLine parsed = parseCommandLine(
        {"-platform", "offscreen", "--seed", "4", "-reverse", "--display", ":3", "-style", "Fusion",
         "-geometry", "+0+0", "-session", "1a2b", "-stylesheet=k.qss", "-qmljsdebugger=port:9",
         "-widgetcount", "--jackpot", "30"});
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    QCOMPARE(parsed.line.mode, CommandLine::Mode::Window);
    // The expected value is spelled out as an optional because QCOMPARE wants the same type on
    // both sides; an unset seed fails too.
    QCOMPARE(parsed.line.seed, std::optional<std::uint64_t>(4));
    QCOMPARE(parsed.line.jackpot, std::optional<int>(30));
    QCOMPARE(parsed.line.toolkitPlatform, QStringLiteral("offscreen"));
    QCOMPARE(parsed.line.toolkitDisplay, QStringLiteral(":3"));
}

// No application object is created: parsing and the help text need none, and QProcess's blocking
// waits work without an event loop.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
