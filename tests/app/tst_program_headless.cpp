// The real program without a display: --help, --version and --simulate work
// and exit 0; the window reports what it lacks in one line and exits 1; the
// results of several runs do not depend on --jobs; a signal stops a long
// simulation with a partial report; SIGHUP ends the window like SIGTERM.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

struct Outcome {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    return env;
}

Outcome run(const QStringList& arguments, const QProcessEnvironment& env = withoutDisplay()) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    Outcome outcome;
    outcome.finished =
        program.waitForFinished(120000) && program.exitStatus() == QProcess::NormalExit;
    outcome.status = program.exitCode();
    outcome.out = program.readAllStandardOutput();
    outcome.err = program.readAllStandardError();
    return outcome;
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

} // namespace

class TestProgramHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpAndVersion();
    void simulateNeedsNoDisplay();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void runsDoNotDependOnJobs();
    void interruptedSimulationIsPartial();
    void progressOnATerminal();
    void hangUpEndsTheWindow();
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
    const Outcome version = run({QStringLiteral("--version")});
    QVERIFY(version.finished);
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QByteArray("karamerio " KARAMERIO_PROJECT_VERSION "\n"));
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
    QCOMPARE(report["runs"][7]["seed"].toInteger(), 18);
    QVERIFY(report["balance"]["sd"].toDouble() > 0);
}

void TestProgramHeadless::interruptedSimulationIsPartial() {
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--simulate", "1000000000000", "--jobs", "2",
                                                      "--runs", "2", "--format", "json"});
    QVERIFY(program.waitForStarted());
    QVERIFY(catches(program.processId(), SIGINT));
    QTest::qWait(200);
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGINT);
    const QJsonObject report = QJsonDocument::fromJson(program.readAllStandardOutput()).object();
    QCOMPARE(report["partial"].toBool(), true);
    const QJsonObject first = report["runs"][0].toObject();
    QCOMPARE(first["partial"].toBool(), true);
    QVERIFY(first["games"].toInteger() > 0);
    QVERIFY(first["games"].toInteger() < 1000000000000);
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
    qint64 pid = 0;
    for (int i = 0; i < 400 && pid == 0; ++i) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(script.processId()));
        if (children.open(QIODevice::ReadOnly)) {
            pid = children.readAll().trimmed().split(' ').first().toLongLong();
        }
        if (pid == 0) {
            QTest::qWait(25);
        }
    }
    QVERIFY(pid > 0);
    QVERIFY(catches(pid, SIGINT));
    QTest::qWait(1500);
    const double seconds = static_cast<double>(running.elapsed()) / 1000.0;
    ::kill(static_cast<pid_t>(pid), SIGINT);
    QVERIFY(script.waitForFinished(30000));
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
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestProgramHeadless)
#include "tst_program_headless.moc"
