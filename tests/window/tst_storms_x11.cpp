// The main window under a storm of desktop events on a real X server: size
// and state changes interleaved with ticks, and dialogs opened and closed
// hundreds of times. Nothing may be lost, doubled, left behind or crash.

#include <QtTest>

#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>

#include "tests/support/fixed_size.h"
#include "tests/support/resident_size.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// Frames played, told from the machine's cursor after every tick: the
// lengths of the games played out plus the cursor of the current one.
class FrameTally : public QObject {
public:
    explicit FrameTally(Form1& form) : form_(form) {
        // Connected after the window's own slot, so it sees each tick's result.
        connect(&form.timer1(), &FrameTimer::timeout, this, [this] { afterTick(); });
    }
    void afterTick() {
        ++ticks;
        const MachineState& state = form_.machine().state;
        if (state.totalGames != games_) {
            finishedFrames += lastFrameCount_;
            games_ = state.totalGames;
        }
        lastFrameCount_ = state.frameCount;
    }
    // The empty script of start-up takes one tick of its own.
    std::int64_t framesPlayed() const {
        return 1 + finishedFrames + (games_ > 0 ? form_.machine().state.playIndex : 0);
    }
    std::int64_t ticks = 0;

private:
    Form1& form_;
    std::int64_t finishedFrames = 0;
    std::int64_t games_ = 0;
    int lastFrameCount_ = 0;
};

} // namespace

class TestStorms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sizeAndStateStormLosesNoTick();
    void dialogsOpenedHundredsOfTimesLeaveNothing();
};

void TestStorms::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installFontSubstitutions();
}

void TestStorms::sizeAndStateStormLosesNoTick() {
    Form1 form;
    FrameTally tally(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRandomGenerator random(20261220);
    bool everMinimised = false;
    for (int i = 0; i < 1000; ++i) {
        switch (random.bounded(6)) {
        case 0:
        case 1:
            // The window's hints fix its size: lifted, as by whatever forces a
            // size on it anyway.
            form.setMinimumSize(0, 0);
            form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            form.resize(200 + random.bounded(600), 80 + random.bounded(400));
            break;
        case 2:
            form.showMinimized();
            everMinimised = true;
            break;
        case 3:
            form.showNormal();
            break;
        case 4:
            form.showMaximized();
            break;
        default:
            break; // ticks only
        }
        QTest::qWait(random.bounded(3));
    }
    form.showNormal();
    QTRY_VERIFY(!form.isMinimized());
    QTest::qWait(200);
    // Every delivered tick played exactly one frame.
    QVERIFY(tally.ticks > 500);
    QCOMPARE(tally.framesPlayed(), tally.ticks);
    // The window ends at its fixed size, with the short caption it got.
    QTRY_COMPARE(form.size(), fixedSize(form));
    QVERIFY(!form.isMaximized());
    QCOMPARE(form.windowTitle(),
             everMinimised ? QStringLiteral("カラメ") : QStringLiteral("カラメリオ"));
}

void TestStorms::dialogsOpenedHundredsOfTimesLeaveNothing() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto openAndClose = [&](const char* action, const char* button, int times) {
        for (int i = 0; i < times; ++i) {
            whileOpen<QDialog>(form, action, [button](QDialog& dialog) {
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            });
            QVERIFY(form.timer1().isEnabled());
        }
    };
    // A first round settles the caches (fonts, styles) before counting.
    openAndClose("menu_env", "Command2", 20);
    openAndClose("menu_hlp", "Command1", 20);
    QApplication::processEvents();
    const qsizetype widgets = QApplication::allWidgets().size();
    const long rss = residentKiB();

    openAndClose("menu_env", "Command2", 300);
    openAndClose("menu_hlp", "Command1", 300);
    QApplication::processEvents();
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    // A dialog left behind each time would show as megabytes. Under
    // AddressSanitizer freed memory is held in quarantine, so the resident
    // size grows by design there; its leak check at exit covers that build.
#ifndef __SANITIZE_ADDRESS__
    const long grown = residentKiB() - rss;
    QVERIFY2(grown < 4096, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
#else
    Q_UNUSED(rss);
#endif
    // And the machine runs on afterwards.
    const std::int64_t games = form.machine().state.totalGames;
    QTRY_VERIFY(form.machine().state.totalGames > games);
}

QTEST_MAIN(TestStorms)
#include "tst_storms_x11.moc"
