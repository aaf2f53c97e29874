// The real program without a display: --help, --version and --simulate work
// and exit 0; the window reports what it lacks in one line and exits 1; the
// results of several runs do not depend on --jobs; a signal stops a long
// simulation with a partial report; SIGHUP ends the window like SIGTERM.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "program_run.h"
#include "tests/support/signal_process.h"

using karamerio::testing::Outcome;
using karamerio::testing::runProgram;

namespace {

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    return env;
}

Outcome run(const QStringList& arguments, const QProcessEnvironment& env = withoutDisplay()) {
    return runProgram(arguments, env);
}

// Waits until the process catches `signal` (its handler is in place).
bool catches(qint64 pid, int signal) {
    static const QRegularExpression caught(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"),
                                           QRegularExpression::MultilineOption);
    for (int i = 0; i < 400; ++i) {
        QFile file(QStringLiteral("/proc/%1/status").arg(pid));
        if (file.open(QIODevice::ReadOnly)) {
            const auto match = caught.match(QString::fromLatin1(file.readAll()));
            if (match.hasMatch() &&
                ((match.captured(1).toULongLong(nullptr, 16) >> (signal - 1)) & 1)) {
                return true;
            }
        }
        QTest::qWait(25);
    }
    return false;
}

// The processor time a process has used, in clock ticks; -1 once it is gone.
qint64 processorTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // After the command's name in parentheses: the state, then utime and
    // stime as the 12th and 13th fields.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until a process has used `ticks` more of processor time than now:
// it is at work, not still starting. False if it ends first or takes 20 s.
bool worksFor(qint64 pid, qint64 ticks) {
    const qint64 start = processorTicks(pid);
    for (int i = 0; i < 800 && start >= 0; ++i) {
        const qint64 now = processorTicks(pid);
        if (now < 0) {
            return false;
        }
        if (now - start >= ticks) {
            return true;
        }
        QTest::qWait(25);
    }
    return false;
}

// The first child of a process, once it has one.
qint64 childOf(qint64 pid) {
    for (int i = 0; i < 400; ++i) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly)) {
            if (const qint64 child = children.readAll().trimmed().split(' ').first().toLongLong();
                child > 0) {
                return child;
            }
        }
        QTest::qWait(25);
    }
    return 0;
}

// An Xvfb of its own for a test, at a given depth, stopped with the test.
class PrivateXvfb {
public:
    // `endsWithLastClient`: the server ends when its last client goes, where
    // another would reset itself (and refuse connections for a moment).
    explicit PrivateXvfb(int depth, bool endsWithLastClient = false) {
        xvfb_.setStandardOutputFile(QStringLiteral("/dev/null"));
        xvfb_.setStandardErrorFile(QStringLiteral("/dev/null"));
        // The server picks a free display and names it on its standard
        // output, here a file.
        const QString named = folder_.filePath(QStringLiteral("display"));
        xvfb_.start(QStringLiteral("bash"),
                    {"-c", QStringLiteral("exec Xvfb -displayfd 1 -screen 0 640x480x%1 "
                                          "-nolisten tcp %2 >'%3'")
                               .arg(depth)
                               .arg(endsWithLastClient ? QStringLiteral("-terminate") : QString())
                               .arg(named)});
        xvfb_.waitForStarted();
        for (int i = 0; i < 400 && display_.isEmpty(); ++i) {
            QFile file(named);
            if (file.open(QIODevice::ReadOnly)) {
                display_ = QString::fromLatin1(file.readAll().trimmed());
            }
            if (display_.isEmpty()) {
                QTest::qWait(25);
            }
        }
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }
    ~PrivateXvfb() { stop(); }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    QString display() const { return display_; }
    // No display but this one, and a runtime folder of its own.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = withoutDisplay();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        return env;
    }
    void stop() {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished();
        }
    }

private:
    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    QProcess xvfb_;
    QString display_;
};

struct ShellOutcome {
    bool finished = false;
    bool killedBySignal = false;
    int status = -1; // the exit status, or the signal that ended the shell
    QByteArray out;
    QByteArray err;
};

// Runs a bash line, in which "$0" is the program and "$@" the arguments, in
// a process group of its own, as a terminal runs a command line. Once the
// program the line starts catches SIGINT and has been at work for a tenth
// of a second of processor time (on a loaded machine a signal sent at once
// may come before the first game), sends `signal` to the program alone, or
// to the whole group as a terminal's Ctrl+C does.
ShellOutcome stopInShell(const QString& shellLine, const QStringList& arguments, int signal,
                         bool wholeGroup) {
    QProcess shell;
    shell.setProcessEnvironment(withoutDisplay());
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("bash"),
                QStringList{"-c", shellLine, QStringLiteral(KARAMERIO_PROGRAM)} + arguments);
    ShellOutcome outcome;
    if (!shell.waitForStarted()) {
        return outcome;
    }
    // The group the shell leads, its id the shell's. It is signalled only
    // while the shell has not been reaped (QProcess reaps it only inside its
    // waits): a process id of a process that has ended may be 0 here, or
    // anyone's by now, and kill(0) or kill(-0) would end this test's own
    // group, the test runner with it.
    const auto group = static_cast<pid_t>(shell.processId());
    const auto signalGroup = [&shell, group](int groupSignal) {
        if (group > 1 && shell.state() == QProcess::Running) {
            ::kill(-group, groupSignal);
        }
    };
    const qint64 program = childOf(group);
    if (program > 0 && catches(program, SIGINT) &&
        worksFor(program, std::max<qint64>(1, ::sysconf(_SC_CLK_TCK) / 10))) {
        if (wholeGroup) {
            signalGroup(signal);
        } else {
            ::kill(static_cast<pid_t>(program), signal);
        }
    }
    outcome.finished = shell.waitForFinished(20000);
    if (!outcome.finished) {
        signalGroup(SIGKILL);
        shell.waitForFinished();
    }
    outcome.killedBySignal = shell.exitStatus() == QProcess::CrashExit;
    outcome.status = shell.exitCode();
    outcome.out = shell.readAllStandardOutput();
    outcome.err = shell.readAllStandardError();
    return outcome;
}

} // namespace

class TestProgramHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpAndVersion();
    void simulateNeedsNoDisplay();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void windowRefusesABadPlanBeforeItOpens_data();
    void windowRefusesABadPlanBeforeItOpens();
    void eightBitDisplay();
    void xServerDies();
    void bareXServer();
    void runsDoNotDependOnJobs();
    void reportsAsRecorded_data();
    void reportsAsRecorded();
    void interruptedSimulationIsPartial_data();
    void interruptedSimulationIsPartial();
    void interruptStopsAShellLoop();
    void threadsForTheUsableProcessors();
    void writeErrors_data();
    void writeErrors();
    void historyOutgrowsItsTemporaryFile_data();
    void historyOutgrowsItsTemporaryFile();
    void progressOnATerminal();
    void hangUpEndsTheWindow();
    void ignoredSignalsStayIgnored_data();
    void ignoredSignalsStayIgnored();
};

void TestProgramHeadless::helpAndVersion() {
    const Outcome help = run({QStringLiteral("--help")});
    QVERIFY(help.finished);
    QCOMPARE(help.status, 0);
    QCOMPARE(help.err, QByteArray());
    QVERIFY(help.out.startsWith("Usage: karamerio [--seed N]"));
    for (const char* option :
         {"--seed N", "--jackpot D", "--reach M", "--efficiency E", "--speed S", "--simulate GAMES",
          "--runs R", "--jobs J", "--format text|json|csv", "--history", "--version"}) {
        QVERIFY2(help.out.contains(option), option);
    }
    // The last lines say where to report bugs and where the home page is
    // exactly when the build is configured with them.
    QByteArray ending = "See karamerio(6) for the report's fields and the exit statuses.\n";
    const QByteArray bugs = KARAMERIO_BUG_REPORT;
    const QByteArray home = KARAMERIO_HOMEPAGE;
    if (!bugs.isEmpty() || !home.isEmpty()) {
        ending += '\n';
    }
    if (!bugs.isEmpty()) {
        ending += "Report bugs to: " + bugs + '\n';
    }
    if (!home.isEmpty()) {
        ending += "karamerio home page: <" + home + ">\n";
    }
    QVERIFY2(help.out.endsWith(ending), help.out.right(300).constData());
    // The line for --simulate names every option it takes, --speed too, and
    // the settings' lists.
    QVERIFY(help.out.contains("karamerio --simulate GAMES [--seed N] [--jackpot D[,D...]]\n"
                              "                 [--reach M[,M...]] [--efficiency E[,E...]] "
                              "[--speed S]\n"
                              "                 [--runs R] [--budget YEN] [--target YEN]"));

    // The version, then the licence's own copyright line and the licence.
    QFile licence(QStringLiteral(KARAMERIO_SOURCE_DIR "/LICENSE"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QByteArray copyright;
    for (const QByteArray& line : licence.readAll().split('\n')) {
        if (line.startsWith("Copyright") && copyright.isEmpty()) {
            copyright = line;
        }
    }
    QVERIFY(!copyright.isEmpty());
    // The licence the line names is the file's.
    QVERIFY(licence.seek(0));
    QCOMPARE(licence.readLine().trimmed(), QByteArray("MIT License"));
    for (const char* asked : {"--version", "-V", "-v", "--vers"}) {
        const Outcome version = run({QString::fromLatin1(asked)});
        QVERIFY(version.finished);
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, "karamerio " KARAMERIO_PROJECT_VERSION "\n" + copyright +
                                  "\nLicense MIT: <https://opensource.org/licenses/MIT>\n"
                                  "This is free software: you are free to change and "
                                  "redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n");
    }
}

void TestProgramHeadless::simulateNeedsNoDisplay() {
    const Outcome text = run({"--simulate", "5000", "--seed", "3"});
    QVERIFY(text.finished);
    QCOMPARE(text.status, 0);
    // Redirected standard error: no progress line.
    QCOMPARE(text.err, QByteArray());
    const QString shown = QString::fromUtf8(text.out);
    QVERIFY2(shown.contains(QStringLiteral("総回転数          5000\n")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("シード            3\n")));
}

// The window's --budget and --target against a kept run are refused as
// --simulate refuses them, before a display is looked for: status 2 and one
// line.
void TestProgramHeadless::windowRefusesABadPlanBeforeItOpens_data() {
    QTest::addColumn<QStringList>("arguments"); // KEPT stands for a kept run's file
    QTest::addColumn<QByteArray>("message");
    // 40 games at 1/20 with a seed that hits: the kept run is ahead.
    QTest::newRow("a target below a kept run's balance")
        << QStringList{"--resume", "KEPT", "--target", "0"}
        << QByteArray("karamerio: --target 0 is below the run's balance of ");
    QTest::newRow("a budget a kept run has lost")
        << QStringList{"--resume", "KEPT-DOWN", "--budget", "100"}
        << QByteArray("karamerio: --budget 100 is already lost: the run's balance is ");
}

void TestProgramHeadless::windowRefusesABadPlanBeforeItOpens() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    const QString ahead = folder.filePath(QStringLiteral("ahead.run"));
    const QString down = folder.filePath(QStringLiteral("down.run"));
    QCOMPARE(run({"--simulate", "40", "--jackpot", "20", "--seed", "3", "--save", ahead}).status,
             0);
    QCOMPARE(run({"--simulate", "40", "--jackpot", "500", "--seed", "3", "--save", down}).status,
             0);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^KEPT$")), ahead);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^KEPT-DOWN$")), down);
    const Outcome outcome = run(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.startsWith(message), outcome.err.constData());
    QCOMPARE(outcome.err.count('\n'), 1);
    QVERIFY(outcome.out.isEmpty());
}

void TestProgramHeadless::windowWithoutDisplay_data() {
    QTest::addColumn<QStringList>("set"); // NAME=value
    QTest::addColumn<QStringList>("toolkitOptions");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("nothing set") << QStringList{} << QStringList{}
                                 << QByteArray("karamerio: no display: neither DISPLAY nor "
                                               "WAYLAND_DISPLAY is set\n");
    QTest::newRow("x11 asked for") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{}
                                   << QByteArray("karamerio: no display: DISPLAY is not set\n");
    QTest::newRow("unreachable X display")
        << QStringList{"DISPLAY=:2147"} << QStringList{}
        << QByteArray("karamerio: cannot connect to the X display ':2147'\n");
    QTest::newRow("unreachable Wayland display")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=karamerio-none",
                       "XDG_RUNTIME_DIR=/nonexistent"}
        << QStringList{}
        << QByteArray("karamerio: cannot connect to the Wayland display 'karamerio-none'\n");
    QTest::newRow("missing plugin")
        << QStringList{"QT_QPA_PLATFORM=karamerio"} << QStringList{}
        << QByteArray("karamerio: the Qt platform plugin 'karamerio' is not installed (Debian: "
                      "qt6-qpa-plugins)\n");
    // Qt's own options come before the environment, as in Qt.
    QTest::newRow("unreachable -display")
        << QStringList{"DISPLAY=:0"} << QStringList{"-platform", "xcb", "-display", ":2148"}
        << QByteArray("karamerio: cannot connect to the X display ':2148'\n");
    // A platform that starts but finds no screen: one line, not Qt's abort.
    QTest::newRow("framebuffer without its device")
        // (Without the machine's own input devices, which the platform would
        // open otherwise.)
        << QStringList{"QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0", "QT_QPA_FB_DISABLE_INPUT=1"}
        << QStringList{}
        << QByteArray("karamerio: cannot open the window: the platform 'linuxfb' has no screen\n");
    QTest::newRow("hostile -display")
        << QStringList{} << QStringList{"-platform", "xcb", "-display", "\x1b]2;x\x07\n"}
        << QByteArray("karamerio: cannot connect to the X display '\\x1b]2;x\\x07\\n'\n");
    QTest::newRow("missing -platform plugin")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{"--platform", "karamerio"}
        << QByteArray("karamerio: the Qt platform plugin 'karamerio' is not installed (Debian: "
                      "qt6-qpa-plugins)\n");
}

void TestProgramHeadless::windowWithoutDisplay() {
    QFETCH(QStringList, set);
    QFETCH(QStringList, toolkitOptions);
    QFETCH(QByteArray, message);
    QProcessEnvironment env = withoutDisplay();
    for (const QString& entry : set) {
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    }
    QTemporaryDir cwd; // a core dump would land here
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(cwd.path());
    program.start(QStringLiteral(KARAMERIO_PROGRAM),
                  QStringList{QStringLiteral("--seed"), QStringLiteral("5")} + toolkitOptions);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(), message);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// An X display of 8 bits a pixel, on a private Xvfb: the window says once
// that it cannot be drawn there, and the program ends with 1.
void TestProgramHeadless::eightBitDisplay() {
    PrivateXvfb xvfb(8);
    QVERIFY2(!xvfb.display().isEmpty(), "Xvfb named no display");
    const Outcome outcome = run({"--seed", "1"}, xvfb.environment());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.err, QByteArray("karamerio: cannot open the window: the display has 8 bits a "
                                     "pixel, and the window needs 16 or more\n"));
}

// An X server with no client but the program (a server started for it
// alone): its first look at the display must not leave the server without
// clients before the window has connected, or the server resets and the
// window's connection fails. Here the server ends instead of resetting.
void TestProgramHeadless::bareXServer() {
    PrivateXvfb xvfb(24, true);
    QVERIFY2(!xvfb.display().isEmpty(), "Xvfb named no display");
    QProcess program;
    program.setProcessEnvironment(xvfb.environment());
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--seed", "1"});
    QVERIFY(program.waitForStarted());
    // Once the application object is made it catches SIGTERM; the window
    // plays a moment more.
    QVERIFY(catches(program.processId(), SIGTERM));
    QTest::qWait(1000);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

// The X server dies under the window: the program ends with 1, and in the
// sanitizer build without a leak report (Qt leaves the process from its
// X connection's thread, past the font caches' destructors).
void TestProgramHeadless::xServerDies() {
    PrivateXvfb xvfb(24);
    QVERIFY2(!xvfb.display().isEmpty(), "Xvfb named no display");
    QProcessEnvironment env = xvfb.environment();
    // Whole stacks, so that the suppressions' function names match.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":fast_unwind_on_malloc=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--seed", "1", "--speed", "1"});
    QVERIFY(program.waitForStarted());
    // The application object is made (it catches SIGTERM then); the window
    // lays out and plays its texts a moment more.
    QVERIFY(catches(program.processId(), SIGTERM));
    QTest::qWait(1500);
    xvfb.stop();
    QVERIFY(program.waitForFinished(60000));
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(!err.contains("Sanitizer"), err.constData());
    QCOMPARE(program.exitCode(), 1);
}

void TestProgramHeadless::runsDoNotDependOnJobs() {
    const QStringList line{"--simulate", "100000",   "--runs", "8",        "--seed",
                           "11",         "--format", "json",   "--history"};
    const Outcome one = run(line + QStringList{"--jobs", "1"});
    const Outcome eight = run(line + QStringList{"--jobs", "8"});
    QVERIFY(one.finished && eight.finished);
    QCOMPARE(one.status, 0);
    QCOMPARE(eight.status, 0);
    QVERIFY(one.out.size() > 1000);
    QCOMPARE(eight.out, one.out);
    const QJsonObject report = QJsonDocument::fromJson(one.out).object();
    QCOMPARE(report["runs"].toArray().size(), 8);
    QCOMPARE(report["runs"][7]["seed"].toString(), QStringLiteral("18"));
    QVERIFY(report["balance"]["sd"].toDouble() > 0);
}

// The reports of a table of lines, byte for byte as recorded in
// tests/app/reports, whatever the threads: each run's lines are written as
// the run is reported, in run order.
void TestProgramHeadless::reportsAsRecorded_data() {
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QStringList>("arguments");
    const struct {
        const char* name;
        QStringList arguments;
    } lines[] = {
        // The last game is a jackpot's: its history line is the report's last.
        {"one-ending-on-a-jackpot", {"--simulate", "668", "--seed", "7", "--history"}},
        {"one-without-history", {"--simulate", "3000", "--seed", "5"}},
        {"three-frequent",
         {"--simulate", "1500", "--seed", "40", "--jackpot", "20", "--reach", "2", "--runs", "3",
          "--history"}},
        {"twelve-wrapping-seeds",
         {"--simulate", "800", "--seed", "18446744073709551610", "--jackpot", "50", "--efficiency",
          "30", "--runs", "12", "--history"}},
        {"twelve-without-history", {"--simulate", "800", "--seed", "3", "--runs", "12"}},
    };
    // The same lines as GNU tools let one write them: abbreviated, ended by
    // "--", or with the efficiency the settings dialog holds (18.5). (A frame
    // interval changes the hour's figures alone: the planner's suite shows it.)
    const struct {
        const char* name;
        const char* recorded;
        QStringList arguments;
    } otherForms[] = {
        {"abbreviated", "one-without-history.text", {"--sim", "3000", "--see=5"}},
        {"ended by --", "one-without-history.csv",
         {"--simulate=3000", "--seed", "5", "--format", "csv", "--"}},
        {"efficiency 18.5", "one-without-history.text",
         {"--simulate", "3000", "--seed", "5", "--efficiency", "18.5"}},
        {"abbreviated flags", "one-ending-on-a-jackpot.json",
         {"--simu", "668", "--seed", "7", "--hist", "--form=json", "--jo", "3", "--"}},
    };
    for (const auto& form : otherForms) {
        QTest::addRow("%s", form.name) << QString::fromLatin1(form.recorded) << form.arguments;
    }
    for (const auto& line : lines) {
        for (const char* format : {"text", "json", "csv"}) {
            for (const char* jobs : {"1", "3", "8"}) {
                QTest::addRow("%s.%s, %s jobs", line.name, format, jobs)
                    << QStringLiteral("%1.%2").arg(QLatin1String(line.name), QLatin1String(format))
                    << line.arguments + QStringList{"--format", format, "--jobs", jobs};
            }
        }
    }
}

void TestProgramHeadless::reportsAsRecorded() {
    QFETCH(QString, recorded);
    QFETCH(QStringList, arguments);
    QFile file(QStringLiteral(KARAMERIO_REPORTS_DIR "/") + recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Outcome outcome = run(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, file.readAll());
}

// A signal stops a simulation after the runs in hand, with their partial
// report; the program then ends by that signal, so a shell shows 128 + its
// number. The runs never started are not reported, however many are queued.
void TestProgramHeadless::interruptedSimulationIsPartial_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("shown");
    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
    QTest::newRow("SIGHUP") << SIGHUP << 129;
}

void TestProgramHeadless::interruptedSimulationIsPartial() {
    QFETCH(int, signal);
    QFETCH(int, shown);
    const ShellOutcome outcome = stopInShell(
        QStringLiteral("\"$0\" \"$@\"; echo \"status $?\""),
        {"--simulate", "1000000000000", "--jobs", "2", "--runs", "1000000", "--format", "json"},
        signal, false);
    QVERIFY(outcome.finished);
    const QByteArray status = QByteArray("status ") + QByteArray::number(shown) + '\n';
    QVERIFY2(outcome.out.endsWith('\n' + status), outcome.out.right(40).constData());
    QJsonParseError error;
    const QJsonObject report =
        QJsonDocument::fromJson(outcome.out.chopped(status.size()), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(report["partial"].toBool(), true);
    QCOMPARE(report["runs_asked"].toInteger(), 1000000);
    QCOMPARE(report["runs_complete"].toInteger(), 0);
    QVERIFY(!report.contains("balance"));
    const QJsonArray runs = report["runs"].toArray();
    QVERIFY2(runs.size() >= 1 && runs.size() <= 2, qPrintable(QString::number(runs.size())));
    for (const QJsonValue& run : runs) {
        QCOMPARE(run["partial"].toBool(), true);
        QVERIFY(run["games"].toInteger() < 1000000000000);
    }
    QVERIFY(runs[0]["games"].toInteger() > 0);
}

// Ctrl+C in a loop of simulations stops the loop, not only the simulation
// in hand: the shell sees its program end by SIGINT.
void TestProgramHeadless::interruptStopsAShellLoop() {
    const ShellOutcome outcome =
        stopInShell(QStringLiteral("for i in 1 2 3; do \"$0\" \"$@\"; done; echo loop ended"),
                    {"--simulate", "1000000000000", "--jobs", "1"}, SIGINT, true);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.killedBySignal);
    QCOMPARE(outcome.status, SIGINT);
    QCOMPARE(outcome.out.count("総回転数"), 1);
    QVERIFY(!outcome.out.contains("loop ended"));
}

// Without --jobs the runs use as many threads as the processors the process
// may run on: under an affinity of two, at most two runs are in hand when a
// signal stops eight.
void TestProgramHeadless::threadsForTheUsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    QCOMPARE(::sched_getaffinity(0, sizeof set, &set), 0);
    if (CPU_COUNT(&set) < 3) {
        QSKIP("needs three processors or more");
    }
    QStringList allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            allowed << QString::number(cpu);
        }
    }
    const ShellOutcome outcome = stopInShell(
        QStringLiteral("taskset -c %1 \"$0\" \"$@\"; echo").arg(allowed.join(',')),
        {"--simulate", "1000000000000", "--runs", "8", "--format", "json"}, SIGINT, false);
    QVERIFY(outcome.finished);
    const QJsonArray runs = QJsonDocument::fromJson(outcome.out).object()["runs"].toArray();
    QVERIFY2(runs.size() >= 1 && runs.size() <= 2, qPrintable(QString::number(runs.size())));
}

// Output that cannot be written is an error, whatever wrote it.
void TestProgramHeadless::writeErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("report") << QStringList{"--simulate", "10"};
    QTest::newRow("long report, streamed")
        << QStringList{"--simulate", "100000", "--runs", "100000", "--history", "--format", "csv"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void TestProgramHeadless::writeErrors() {
    QFETCH(QStringList, arguments);
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.setStandardOutputFile(QStringLiteral("/dev/full"));
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(), QByteArray("karamerio: write error\n"));
}

// The text report of several runs holds their history lines in a temporary
// file until its end; a file that takes only part of them (a full disk,
// here a limit on the size of the program's files) loses none of them, and
// the report is the one recorded.
void TestProgramHeadless::historyOutgrowsItsTemporaryFile_data() {
    QTest::addColumn<int>("fileBytes");
    QTest::newRow("no room at all") << 0;
    QTest::newRow("full in the first run's lines") << 1000;
    QTest::newRow("full in a later run's lines") << 4000;
}

void TestProgramHeadless::historyOutgrowsItsTemporaryFile() {
    QFETCH(int, fileBytes);
    QFile recorded(QStringLiteral(KARAMERIO_REPORTS_DIR "/twelve-wrapping-seeds.text"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("TMPDIR"), folder.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([fileBytes] {
        // A write past the limit then fails with EFBIG, as on a full disk
        // with ENOSPC; standard output is a pipe, which the limit spares.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(fileBytes), static_cast<rlim_t>(fileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(KARAMERIO_PROGRAM),
                  {"--simulate", "800", "--seed", "18446744073709551610", "--jackpot", "50",
                   "--efficiency", "30", "--runs", "12", "--history", "--jobs", "3"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QCOMPARE(program.readAllStandardOutput(), recorded.readAll());
}

// On a terminal (a pseudo-terminal from script(1)) the progress line is
// rewritten in place at most ten times a second, and cleared before the
// report.
void TestProgramHeadless::progressOnATerminal() {
    QProcess script;
    script.setProcessEnvironment(withoutDisplay());
    script.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer running;
    running.start();
    script.start(QStringLiteral("script"),
                 {"-qefc",
                  // exec: the program, not a shell waiting for it, is script's
                  // child, whichever shell script(1) runs the line with.
                  QStringLiteral("exec '%1' --simulate 1000000000000 --jobs 1 --seed 4")
                      .arg(QStringLiteral(KARAMERIO_PROGRAM)),
                  "/dev/null"});
    QVERIFY(script.waitForStarted());
    // The program is script's child.
    const qint64 pid = childOf(script.processId());
    QVERIFY(pid > 0);
    QVERIFY(catches(pid, SIGINT));
    QTest::qWait(1500);
    const double seconds = static_cast<double>(running.elapsed()) / 1000.0;
    ::kill(static_cast<pid_t>(pid), SIGINT);
    QVERIFY(script.waitForFinished(30000));
    // script(1) gives a child's end by a signal as a shell does.
    QCOMPARE(script.exitCode(), 128 + SIGINT);

    const QByteArray output = script.readAll();
    const qsizetype report = output.indexOf("大当たり確率");
    QVERIFY2(report > 0, output.constData());
    const QByteArray progress = output.left(report);
    const qsizetype updates = progress.count("M games/s");
    QVERIFY2(updates >= 1, progress.constData());
    QVERIFY2(updates <= 10 * seconds + 1, qPrintable(QString::number(updates)));
    QVERIFY(progress.contains(" / 1000000000000 games"));
    QVERIFY(progress.endsWith("\r\033[K"));
    QVERIFY(output.contains("中断"));
}

void TestProgramHeadless::hangUpEndsTheWindow() {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM),
                  {QStringLiteral("--speed"), QStringLiteral("5")});
    QVERIFY(program.waitForStarted());
    QVERIFY(catches(program.processId(), SIGHUP));
    QVERIFY(karamerio_test::signalProcess(program, SIGHUP));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// A program started with a termination signal ignored (in the background of
// a script, under nohup) keeps it ignored, as the GNU tools do, in the window
// and in a simulation; the other signals end it as always.
void TestProgramHeadless::ignoredSignalsStayIgnored_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ignored");
    const QStringList simulation{"--simulate", "1000000000000", "--jobs", "1"};
    const QStringList window{"--speed", "5"};
    QTest::newRow("simulation, SIGINT") << simulation << SIGINT;
    QTest::newRow("simulation, SIGHUP") << simulation << SIGHUP;
    QTest::newRow("window, SIGINT") << window << SIGINT;
    QTest::newRow("window, SIGHUP") << window << SIGHUP;
}

void TestProgramHeadless::ignoredSignalsStayIgnored() {
    QFETCH(QStringList, arguments);
    QFETCH(int, ignored);
    const bool simulation = arguments.contains(QStringLiteral("--simulate"));
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (simulation) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    QVERIFY(program.waitForStarted());
    const auto pid = static_cast<pid_t>(program.processId());
    // Once its handlers are in place, the ignored signal changes nothing.
    QVERIFY(catches(pid, SIGTERM));
    ::kill(pid, ignored);
    QVERIFY2(!program.waitForFinished(1500), "the ignored signal ended it");
    ::kill(pid, SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    if (simulation) {
        // A stopped simulation reports, then ends by the signal.
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY(program.readAllStandardOutput().contains("中断"));
    } else {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestProgramHeadless)
#include "tst_program_headless.moc"
