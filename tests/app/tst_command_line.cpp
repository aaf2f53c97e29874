// The options: good lines give the settings the dialog would store for those
// slider values; bad ones give one exact line on standard error and status 2
// from the real program, before anything needs a display.

#include <QProcess>
#include <QtTest>

#include "app/command_line.h"
#include "core/settings/machine_settings.h"

using namespace karamerio;

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodLines_data();
    void goodLines();
    void badLines_data();
    void badLines();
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

    const int window = static_cast<int>(CommandLine::Mode::Window);
    const int simulate = static_cast<int>(CommandLine::Mode::Simulate);
    QTest::newRow("nothing") << QStringList{} << window << QList<int>{240, 5, 18, 10} << 18.5f
                             << "- 0 1 - text 0";
    QTest::newRow("lowest ends") << QStringList{"--jackpot",    "20", "--reach", "2",
                                                "--efficiency", "1",  "--speed", "1",
                                                "--seed",       "0"}
                                 << window << QList<int>{20, 2, 1, 1} << 1.0f << "0 0 1 - text 0";
    QTest::newRow("highest ends") << QStringList{"--jackpot=500", "--reach=50", "--efficiency=100",
                                                 "--speed=200", "--seed=18446744073709551615"}
                                  << window << QList<int>{500, 50, 100, 200} << 100.0f
                                  << "18446744073709551615 0 1 - text 0";
    QTest::newRow("reach 7 reopens at 7")
        << QStringList{"--reach", "7"} << window << QList<int>{240, 7, 18, 10} << 18.5f
        << "- 0 1 - text 0";
    QTest::newRow("simulate, fewest") << QStringList{"--simulate", "1"} << simulate
                                      << QList<int>{240, 5, 18, 10} << 18.5f << "- 1 1 - text 0";
    QTest::newRow("simulate, everything")
        << QStringList{"--simulate", "1000000000000", "--runs", "1000000",   "--jobs",
                       "1024",       "--format",      "csv",    "--history", "--seed",
                       "9",          "--efficiency",  "40"}
        << simulate << QList<int>{240, 5, 40, 10} << 40.0f << "9 1000000000000 1000000 1024 csv 1";
    QTest::newRow("simulate, json")
        << QStringList{"--format", "json", "--simulate", "5"} << simulate
        << QList<int>{240, 5, 18, 10} << 18.5f << "- 5 1 - json 0";
    QTest::newRow("help wins") << QStringList{"--jackpot", "100", "-h"}
                               << static_cast<int>(CommandLine::Mode::Help)
                               << QList<int>{240, 5, 18, 10} << 18.5f << "- 0 1 - text 0";
    QTest::newRow("version") << QStringList{"-v"} << static_cast<int>(CommandLine::Mode::Version)
                             << QList<int>{240, 5, 18, 10} << 18.5f << "- 0 1 - text 0";
}

void TestCommandLine::goodLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QList<int>, sliders);
    QFETCH(float, efficiency);
    QFETCH(QString, detail);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    const CommandLine& line = parsed.line;
    QCOMPARE(static_cast<int>(line.mode), mode);
    if (line.mode == CommandLine::Mode::Help || line.mode == CommandLine::Mode::Version) {
        return;
    }

    MachineSettings settings;
    setDefaultSettings(settings);
    applySettings(line, settings);
    const SliderValues opened = sliderValuesFrom(settings);
    QCOMPARE((QList<int>{opened.jackpotDenominator, opened.reachDenominator, opened.spinEfficiency,
                         opened.speedInterval}),
             sliders);
    QCOMPARE(settings.reachProbability, reachProbabilityFromSlider(sliders[1]));
    QCOMPARE(settings.spinEfficiency, efficiency);

    const char* formats[] = {"text", "json", "csv"};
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
    const QString jackpot = QStringLiteral("--jackpot takes a whole number from 20 to 500, not ");
    QTest::newRow("jackpot one below") << QStringList{"--jackpot", "19"} << jackpot + "'19'";
    QTest::newRow("jackpot one above") << QStringList{"--jackpot=501"} << jackpot + "'501'";
    QTest::newRow("jackpot garbage") << QStringList{"--jackpot", "2e2"} << jackpot + "'2e2'";
    QTest::newRow("jackpot signed") << QStringList{"--jackpot", "+240"} << jackpot + "'+240'";
    QTest::newRow("jackpot empty") << QStringList{"--jackpot="} << jackpot + "''";
    QTest::newRow("reach one below")
        << QStringList{"--reach", "1"} << "--reach takes a whole number from 2 to 50, not '1'";
    QTest::newRow("reach one above")
        << QStringList{"--reach", "51"} << "--reach takes a whole number from 2 to 50, not '51'";
    QTest::newRow("efficiency zero") << QStringList{"--efficiency", "0"}
                                     << "--efficiency takes a whole number from 1 to 100, not '0'";
    QTest::newRow("efficiency real")
        << QStringList{"--efficiency", "18.5"}
        << "--efficiency takes a whole number from 1 to 100, not '18.5'";
    QTest::newRow("speed one above")
        << QStringList{"--speed", "201"} << "--speed takes a whole number from 1 to 200, not '201'";
    QTest::newRow("seed one past 2^64 - 1")
        << QStringList{"--seed", "18446744073709551616"}
        << "--seed takes a whole number from 0 to 18446744073709551615, not "
           "'18446744073709551616'";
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
    QTest::newRow("duplicate") << QStringList{"--seed", "1", "--seed", "1"}
                               << "--seed is given more than once";
    QTest::newRow("duplicate flag") << QStringList{"--simulate", "9", "--history", "--history"}
                                    << "--history is given more than once";
    QTest::newRow("runs without simulate")
        << QStringList{"--runs", "2"} << "--runs needs --simulate";
    QTest::newRow("history without simulate")
        << QStringList{"--history"} << "--history needs --simulate";
    QTest::newRow("missing value") << QStringList{"--seed"} << "Missing value after '--seed'.";
    QTest::newRow("unknown") << QStringList{"--fast"} << "Unknown option 'fast'.";
    QTest::newRow("toolkit option without its value")
        << QStringList{"--seed", "1", "-platform"} << "Missing value after '-platform'.";
    QTest::newRow("stray word") << QStringList{"go"} << "unexpected argument 'go' (see --help)";
}

void TestCommandLine::badLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(QString::fromStdString(parseCommandLine(arguments).error), error);

    // The real program, without a display: nothing opens, one line, 2.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             QStringLiteral("karamerio: ") + error + QLatin1Char('\n'));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Qt's own options are the application object's: they are not ours to
// reject, and -platform and -display are noted for the display check.
void TestCommandLine::toolkitOptionsPassThrough() {
    const ParsedCommandLine parsed =
        parseCommandLine({"-platform", "offscreen", "--seed", "4", "-reverse", "--display", ":3",
                          "-style", "Fusion", "--jackpot", "30"});
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    QCOMPARE(parsed.line.mode, CommandLine::Mode::Window);
    QCOMPARE(parsed.line.seed, std::optional<std::uint64_t>(4));
    QCOMPARE(parsed.line.jackpot, std::optional<int>(30));
    QCOMPARE(parsed.line.toolkitPlatform, QStringLiteral("offscreen"));
    QCOMPARE(parsed.line.toolkitDisplay, QStringLiteral(":3"));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
