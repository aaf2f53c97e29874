// The installed program as a person runs it: started as a process on a real
// X server, driven with real mouse and keyboard input, and ended every way a
// desktop ends a program. It must always exit with status 0 and write nothing.

#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <csignal>
#include "tests/support/signal_process.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The program in a scratch home, so that anything it wrote would show.
class Program {
public:
    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home_.filePath(QStringLiteral("state")));
        // The font library keeps its own cache; that is the system's, not ours.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache_.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(home_.path());
        process_.start(QStringLiteral(KARAMERIO_PROGRAM), {});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool started() { return process_.waitForStarted(5000); }
    qint64 pid() const { return process_.processId(); }
    bool signal(int number) const { return karamerio_test::signalProcess(process_, number); }

    // The id of the process's visible window with this title.
    QString window(const QString& title) {
        for (int i = 0; i < 100; ++i) {
            const QStringList ids = run(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--all"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid()), QStringLiteral("--name"),
                                         QLatin1Char('^') + title + QLatin1Char('$')})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!ids.isEmpty()) {
                return ids.last();
            }
            QTest::qWait(50);
        }
        return {};
    }

    // A click at a point of a window, in the window's own pixels.
    void click(const QString& window, int x, int y) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Keys typed into the focused window, as from the keyboard.
    void keys(const QStringList& keys) {
        run(QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
                keys);
    }

    // How many of `grabs` - 1 successive pictures of a window, taken 50 ms
    // apart, differ from the one before: a measure of the pace of play.
    int changesSeen(const QString& window, int grabs) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage previous;
        int changes = 0;
        for (int i = 0; i < grabs; ++i) {
            const QImage picture = screen->grabWindow(window.toULongLong()).toImage();
            if (i > 0 && picture != previous) {
                ++changes;
            }
            previous = picture;
            QTest::qWait(50);
        }
        return changes;
    }

    bool endsCleanly(int milliseconds = 5000) {
        if (!process_.waitForFinished(milliseconds)) {
            qWarning("the program did not end");
            return false;
        }
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QStringList filesWritten() const {
        QStringList files;
        QDirIterator it(home_.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << it.next();
        }
        return files;
    }

private:
    QTemporaryDir home_;
    QTemporaryDir cache_;
    QProcess process_;
};

// The menu bar's commands, in the main window's pixels: they stand left to
// right from its top-left corner.
constexpr int kMenuY = 10;
constexpr int kQuitX = 20;
constexpr int kSettingsX = 59;

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void terminationSignals_data();
    void terminationSignals();
    void quitCommandMidGame();
    void quitKey_data();
    void quitKey();
    void settingsFromTheKeyboard();
    void closingTheFrameWhileADialogIsOpen();
};

void TestProgram::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X server");
    QVERIFY(QFile::exists(QStringLiteral(KARAMERIO_PROGRAM)));
}

void TestProgram::terminationSignals_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestProgram::terminationSignals() {
    QFETCH(int, signal);
    Program program;
    QVERIFY(program.started());
    QVERIFY(!program.window(QStringLiteral("カラメリオ")).isEmpty());
    QTest::qWait(300); // mid-game
    QVERIFY(program.signal(signal));
    QVERIFY(program.endsCleanly(3000));
    QCOMPARE(program.filesWritten(), QStringList{});
}

void TestProgram::quitCommandMidGame() {
    Program program;
    QVERIFY(program.started());
    const QString window = program.window(QStringLiteral("カラメリオ"));
    QVERIFY(!window.isEmpty());
    QTest::qWait(500);
    program.click(window, kQuitX, kMenuY);
    QVERIFY(program.endsCleanly(3000));
    QCOMPARE(program.filesWritten(), QStringList{});
}

void TestProgram::quitKey_data() {
    QTest::addColumn<bool>("dataWindowOpen");
    QTest::newRow("alone") << false;
    QTest::newRow("with the data window open") << true;
}

// Ctrl+Q in the main window ends the program like "終了", and takes the data
// window with it.
void TestProgram::quitKey() {
    QFETCH(bool, dataWindowOpen);
    Program program;
    QVERIFY(program.started());
    const QString window = program.window(QStringLiteral("カラメリオ"));
    QVERIFY(!window.isEmpty());
    QTest::qWait(300);
    if (dataWindowOpen) {
        // Alt reaches the menu bar; "ﾃﾞｰﾀ" is its fourth command.
        program.keys({QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Right"),
                      QStringLiteral("Right"), QStringLiteral("Return")});
        QVERIFY2(!program.window(QStringLiteral("カラメリオのデータ")).isEmpty(),
                 "the data window did not open");
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    }
    program.keys({QStringLiteral("ctrl+q")});
    QVERIFY(program.endsCleanly(3000));
    QCOMPARE(program.filesWritten(), QStringList{});
}

void TestProgram::settingsFromTheKeyboard() {
    Program program;
    QVERIFY(program.started());
    const QString window = program.window(QStringLiteral("カラメリオ"));
    QVERIFY(!window.isEmpty());
    // At the start-up pace of 1 ms a frame nearly every picture differs
    // (tried again while a loaded machine paints late).
    QTRY_VERIFY(program.changesSeen(window, 10) >= 3);
    program.click(window, kSettingsX, kMenuY);
    const QString dialog = program.window(QStringLiteral("カラメリオの設定"));
    QVERIFY2(!dialog.isEmpty(), "the settings dialog did not open");
    // The focus opens on the jackpot slider; three tabs reach the speed,
    // End takes it to 200, a fourth tab reaches "設　定" and space presses it.
    program.keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                  QStringLiteral("End"), QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY(
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(program.pid()), QStringLiteral("--name"),
             QStringLiteral("^カラメリオの設定$")})
            .isEmpty());
    // A frame every 200 ms now: the drums move at most once per 200 ms of
    // the time the pictures took (plus the repaint in flight and the frame
    // at each end), however slowly the grabs come on a loaded machine.
    QElapsedTimer clock;
    clock.start();
    const int changes = program.changesSeen(window, 10);
    const qint64 allowed = clock.elapsed() / 200 + 2;
    QVERIFY2(changes <= allowed,
             qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes).arg(clock.elapsed())));
    program.click(window, kQuitX, kMenuY);
    QVERIFY(program.endsCleanly(3000));
    QCOMPARE(program.filesWritten(), QStringList{});
}

void TestProgram::closingTheFrameWhileADialogIsOpen() {
    Program program;
    QVERIFY(program.started());
    const QString window = program.window(QStringLiteral("カラメリオ"));
    QVERIFY(!window.isEmpty());
    program.click(window, kSettingsX, kMenuY);
    QVERIFY(!program.window(QStringLiteral("カラメリオの設定")).isEmpty());
    // The window manager's close: what the frame's close box sends.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
    QVERIFY(program.endsCleanly(3000));
    QCOMPARE(program.filesWritten(), QStringList{});
}

QTEST_MAIN(TestProgram)
#include "tst_program_x11.moc"
