// The data window beside the playing machine on a real X server, and the
// main window's keys: Pause, F1, Ctrl+C in the history, reset.

#include <QtTest>

#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>

#include "core/statistics/run_statistics.h"
#include "window/window_support.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/dialogs/form3.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// The main window shown and active, playing at its start-up pace.
struct Playing {
    Playing() {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    QStringList counters() {
        QStringList texts;
        for (int k = 0; k < kCounterCount; ++k) {
            texts << valueLabel(form, k)->text();
        }
        return texts;
    }
    // Plays ticks by hand until the history holds `lines` lines.
    void playUntilHistory(int lines) {
        form.timer1().setEnabled(false);
        form.machine().settings.jackpotDenominator = 20;
        for (int i = 0; i < 5'000'000 && historyLines(form).size() < lines; ++i) {
            form.Timer1_Timer();
        }
        QVERIFY(historyLines(form).size() >= lines);
    }
    void clickMenu(const char* name) {
        QMenuBar* bar = form.menuBar();
        QAction* action = form.findChild<QAction*>(QString::fromLatin1(name));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    }
    Form1 form;
};

// The frame the machine stands on: where its cursor is and what it shows.
struct Frame {
    explicit Frame(Form1& form)
        : playIndex(form.machine().state.playIndex),
          scriptFinished(form.machine().state.scriptFinished),
          games(form.machine().state.totalGames), picture(grabFace(form)) {}
    std::int16_t playIndex;
    bool scriptFinished;
    std::int64_t games;
    QImage picture;
};

// The frame and game count the machine stands at when the next tick runs.
class FirstTick {
public:
    explicit FirstTick(Form1& form)
        : connection_(QObject::connect(&form.timer1(), &FrameTimer::timeout, &form, [this, &form] {
              if (playIndex < 0) {
                  playIndex = form.machine().state.playIndex;
                  games = form.machine().state.totalGames;
              }
          })) {}
    ~FirstTick() { QObject::disconnect(connection_); }
    bool seen() const { return playIndex >= 0; }

    std::int16_t playIndex = -1;
    std::int64_t games = -1;

private:
    QMetaObject::Connection connection_;
};

// The outer frame of a top-level window as the X server has it, frame
// included, in device pixels: xwininfo's word, not Qt's.
QRect serverFrame(const QWidget& window) {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-frame"), QStringLiteral("-id"),
                    QString::number(window.winId())});
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0) {
        return {};
    }
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto field = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QString described(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A widget's text that its widget cannot show whole: a label narrower than
// its text, or a button narrower than its text and margins, or a widget
// reaching past the window's edge.
QStringList cutTexts(const QWidget& window) {
    QStringList cut;
    const QRect inside = window.rect();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty()) {
            continue;
        }
        const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width() ||
            !inside.contains(box)) {
            cut << label->text();
        }
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window)) {
            continue;
        }
        const QRect box(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (button->width() < button->minimumSizeHint().width() || !inside.contains(box)) {
            cut << button->text();
        }
    }
    return cut;
}

} // namespace

class TestDataX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void opensFromTheMenuBesideThePlayingMachine();
    void pauseFreezesAndResumesFromTheSameFrame();
    void pauseOutlastsADialog();
    void resetStartsAFreshRun();
    void resetWhilePausedWaitsForResume();
    void copyPutsTheHistoryOnTheClipboard();
    void f1OpensTheMessage();
    void quittingClosesTheDataWindow();
    void placedBesideTheMainWindowInsideTheScreen();
    void keysWorkInTheDataWindow();
    void fitsTheScreenBesideTheFace();
};

void TestDataX11::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installFontSubstitutions();
}

void TestDataX11::opensFromTheMenuBesideThePlayingMachine() {
    Playing playing;
    Form1& form = playing.form;
    QCOMPARE(form.dataWindow(), nullptr);
    playing.clickMenu("menu_dat");
    QTRY_VERIFY(form.dataWindow() != nullptr && form.dataWindow()->isVisible());
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QCOMPARE(data->windowTitle(), QStringLiteral("カラメリオのデータ"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Not the main window's child: it stands beside it and may be resized.
    QVERIFY(data->isWindow());
    QVERIFY(data->minimumSize() != data->maximumSize());

    // The machine plays on, and the window follows it.
    QVERIFY(form.timer1().isEnabled());
    const std::int64_t games = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= games + 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(data->statisticsTexts().first(),
                              QStringLiteral("ゲーム数: %1 ゲーム").arg(form.statistics().games()),
                              2000);
    QVERIFY(form.statistics().games() >= 2);

    // Choosing it again raises the same window; closing it leaves the
    // machine running.
    data->showMinimized();
    QTRY_VERIFY(data->isMinimized());
    playing.clickMenu("menu_dat");
    QTRY_VERIFY(!data->isMinimized() && data->isVisible());
    QCOMPARE(form.dataWindow(), data);
    data->close();
    QTRY_VERIFY(!data->isVisible());
    const std::int64_t after = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames > after, 20000);
}

void TestDataX11::pauseFreezesAndResumesFromTheSameFrame() {
    Playing playing;
    Form1& form = playing.form;
    QTest::qWait(300);
    QTest::keyClick(&form, Qt::Key_Pause);
    QVERIFY(form.isPaused());
    QVERIFY(!form.timer1().isEnabled());
    const Frame paused(form);
    const QStringList counters = playing.counters();
    QTest::qWait(400);
    const Frame later(form);
    QCOMPARE(later.playIndex, paused.playIndex);
    QCOMPARE(later.games, paused.games);
    QCOMPARE(later.picture, paused.picture);
    QCOMPARE(playing.counters(), counters);

    // The first tick after resuming shows the frame after the one it stood on.
    FirstTick first(form);
    QTest::keyClick(&form, Qt::Key_Pause);
    QVERIFY(!form.isPaused());
    QTRY_VERIFY(first.seen());
    if (!paused.scriptFinished) {
        QCOMPARE(first.playIndex, static_cast<std::int16_t>(paused.playIndex + 1));
        QCOMPARE(first.games, paused.games);
    } else {
        QCOMPARE(first.playIndex, std::int16_t{1});
        QCOMPARE(first.games, paused.games + 1);
    }

    // The data window's button does the same and says what it will do.
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    auto* button = data->findChild<QPushButton*>(QStringLiteral("PauseButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(form.isPaused());
    QCOMPARE(button->text(), QStringLiteral("再開"));
    QTRY_COMPARE(data->statisticsTexts().last(), QStringLiteral("速さ: 一時停止中"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!form.isPaused());
    QVERIFY(form.timer1().isEnabled());
    QCOMPARE(button->text(), QStringLiteral("一時停止"));
}

void TestDataX11::pauseOutlastsADialog() {
    Playing playing;
    Form1& form = playing.form;
    QTest::keyClick(&form, Qt::Key_Pause);
    QVERIFY(form.isPaused());
    whileOpen<Form3>(form, "menu_hlp", [](Form3& dialog) { dialog.accept(); });
    QVERIFY(form.isPaused());
    QVERIFY(!form.timer1().isEnabled());
    QTest::keyClick(&form, Qt::Key_Pause);
    QVERIFY(form.timer1().isEnabled());
}

void TestDataX11::resetStartsAFreshRun() {
    Playing playing;
    Form1& form = playing.form;
    playing.playUntilHistory(2);
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QVERIFY(form.statistics().games() > 0);
    QVERIFY(playing.counters() != QStringList(kCounterCount, QStringLiteral("0")));

    QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("ResetButton")), Qt::LeftButton);
    QCOMPARE(playing.counters(), QStringList(kCounterCount, QStringLiteral("0")));
    QCOMPARE(historyLines(form), QStringList{});
    QCOMPARE(form.statistics().games(), std::int64_t{0});
    QCOMPARE(form.statistics().slump().size(), std::size_t{0});
    QCOMPARE(form.statistics().droughts().droughts(), std::int64_t{0});
    QCOMPARE(data->statisticsTexts().first(), QStringLiteral("ゲーム数: 0 ゲーム"));
    QCOMPARE(form.machine().drums.face, Face::Normal);
    QCOMPARE(form.machine().settings.jackpotDenominator, std::int16_t{20}); // kept

    // The next frame starts a new game from the start-up values.
    form.Timer1_Timer();
    QCOMPARE(form.machine().state.totalGames, std::int64_t{1});
    QCOMPARE(form.machine().state.playIndex, std::int16_t{1});
    QCOMPARE(valueLabel(form, TotalGamesCounter)->text(), QStringLiteral(" 0"));
    playing.playUntilHistory(1);
    QCOMPARE(historyLines(form).first().left(6), QStringLiteral("[No  1"));
}

void TestDataX11::resetWhilePausedWaitsForResume() {
    Playing playing;
    Form1& form = playing.form;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= 2, 20000);
    QTest::keyClick(&form, Qt::Key_Pause);
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("ResetButton")), Qt::LeftButton);
    QVERIFY(form.isPaused());
    QVERIFY(!form.timer1().isEnabled());
    QCOMPARE(playing.counters(), QStringList(kCounterCount, QStringLiteral("0")));
    QCOMPARE(form.machine().state.totalGames, std::int64_t{0});
    QTest::qWait(200);
    QCOMPARE(form.machine().state.totalGames, std::int64_t{0}); // nothing composed while paused

    // Resuming composes the fresh run's first game on the first frame.
    FirstTick first(form);
    QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("PauseButton")), Qt::LeftButton);
    QTRY_VERIFY(first.seen());
    QCOMPARE(first.games, std::int64_t{1});
    QCOMPARE(first.playIndex, std::int16_t{1});
}

void TestDataX11::copyPutsTheHistoryOnTheClipboard() {
    Playing playing;
    Form1& form = playing.form;
    QListView* list = historyList(form);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString()); // an empty history copies nothing

    playing.playUntilHistory(3);
    const QStringList lines = historyLines(form);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.join(QLatin1Char('\n')));

    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines[1]);
}

void TestDataX11::f1OpensTheMessage() {
    Playing playing;
    Form1& form = playing.form;
    // While the message is up the timer is held, as the menu command holds it.
    whileOpenedBy<Form3>([&] { QTest::keyClick(&form, Qt::Key_F1); },
                         [&](Form3& dialog) {
                             QVERIFY(!form.timer1().isEnabled());
                             dialog.accept();
                         });
    QVERIFY(form.timer1().isEnabled());
}

void TestDataX11::quittingClosesTheDataWindow() {
    Playing playing;
    Form1& form = playing.form;
    form.menu_dat_Click();
    QVERIFY(QTest::qWaitForWindowExposed(form.dataWindow()));
    form.menu_end_Click();
    QVERIFY(!form.dataWindow()->isVisible());
    QVERIFY(!form.timer1().isEnabled());
    // A command that arrives while the program ends opens nothing.
    form.menu_dat_Click();
    QVERIFY(!form.dataWindow()->isVisible());
}

// On the screen the test runs on (1024 x 768 by default; the _large test
// runs on 1920 x 1200): inside the available area, and where the screen
// has room, to the main window's right without covering it.
void TestDataX11::placedBesideTheMainWindowInsideTheScreen() {
    Playing playing;
    Form1& form = playing.form;
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    const QRect available = form.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(data->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(data->frameGeometry().x())
                                .arg(data->frameGeometry().y())
                                .arg(data->frameGeometry().width())
                                .arg(data->frameGeometry().height())));
    if (available.width() >= 1600) {
        QVERIFY(!data->frameGeometry().intersects(form.frameGeometry()));
        QCOMPARE(data->frameGeometry().left(), form.frameGeometry().right() + 1);
        QCOMPARE(data->frameGeometry().top(), form.frameGeometry().top());
    }
    // Its icon offers the main window's sizes.
    QCOMPARE(data->windowIcon().availableSizes(), form.windowIcon().availableSizes());
}

// Pause, F1 and Ctrl+Q in the data window do what they do in the main
// window; while paused the main window's caption says so.
void TestDataX11::keysWorkInTheDataWindow() {
    Playing playing;
    Form1& form = playing.form;
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowActive(data, 20000));
    QTest::keyClick(data, Qt::Key_Pause);
    QVERIFY(form.isPaused());
    QVERIFY(!form.timer1().isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ（一時停止中）"));
    const std::int64_t games = form.machine().state.totalGames;
    const std::int16_t frame = form.machine().state.playIndex;
    QTest::qWait(300);
    QCOMPARE(form.machine().state.totalGames, games);
    QCOMPARE(form.machine().state.playIndex, frame);
    QTest::keyClick(data, Qt::Key_Pause);
    QVERIFY(!form.isPaused());
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
    QTRY_VERIFY(form.machine().state.playIndex != frame ||
                form.machine().state.totalGames != games);

    whileOpenedBy<Form3>([&] { QTest::keyClick(data, Qt::Key_F1); },
                         [](Form3& dialog) { dialog.accept(); });

    // Which window the manager activates once the message has closed is its
    // own choice (the message's parent, the main window, or the data
    // window): the person clicks the data window again. A loaded machine may
    // take the manager a while.
    data->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(data, 20000));
    QTest::keyClick(data, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form.timer1().isEnabled());
    QVERIFY(!data->isVisible());
}

// On every screen the suite runs on: the data window's frame, as the X
// server has it, wholly on the screen and clear of the main window's face
// and counters (the history right of them may be covered), its texts
// whole, in whichever layout fits. KARAMERIO_SHOTS names a folder for a
// picture of the screen, to look at.
void TestDataX11::fitsTheScreenBesideTheFace() {
    Playing playing;
    Form1& form = playing.form;
    form.menu_dat_Click();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QScreen* screen = form.screen();
    const qreal scale = screen->devicePixelRatio();
    const QRect available(screen->availableGeometry().topLeft() * scale,
                          screen->availableGeometry().size() * scale);
    const QRect mainFrame = serverFrame(form);
    QVERIFY(!mainFrame.isEmpty());
    const QWidget* history = form.findChild<QWidget*>(QStringLiteral("List1"));
    QRect keep = mainFrame;
    keep.setRight(static_cast<int>(history->mapToGlobal(QPoint(0, 0)).x() * scale) - 1);
    // The window manager frames the window and the window is placed again
    // once its frame is known: settled when the frame holds still.
    QRect frame;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        const QRect now = serverFrame(*data);
        if (now == frame && i >= 5) {
            break;
        }
        frame = now;
    }
    const QString where = QStringLiteral("frame %1, screen %2, face and counters %3")
                              .arg(described(frame), described(available), described(keep));
    QVERIFY2(available.contains(frame), qPrintable(where));
    QVERIFY2(!frame.intersects(keep), qPrintable(where));
    auto* tabs = data->findChild<QTabWidget*>(QStringLiteral("DataTabs"));
    for (int page = 0; page < (tabs != nullptr ? tabs->count() : 1); ++page) {
        if (tabs != nullptr) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
        }
        const QStringList cut = cutTexts(*data);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|')) + QLatin1Char(' ') + where));
        const QString shots = qEnvironmentVariable("KARAMERIO_SHOTS");
        if (!shots.isEmpty()) {
            screen->grabWindow(0).save(QStringLiteral("%1/%2x%3@%4-%5.png")
                                           .arg(shots)
                                           .arg(available.width())
                                           .arg(available.height())
                                           .arg(scale)
                                           .arg(page));
        }
    }
}

QTEST_MAIN(TestDataX11)
#include "tst_data_x11.moc"
