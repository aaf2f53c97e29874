// The main window in a Wayland session, where the compositor alone places
// windows and never tells a program that its window was minimised: the
// window keeps its fixed size, and the machine neither stalls nor takes a
// state for its window that Qt drops again.

#include <QtTest>

#include "tests/support/fixed_size.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

class TestForm1Wayland : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsAtItsFixedSize();
    void minimisingKeepsTheCaption();
    void gamesAndCountersGoOnWhenMinimised();
    void offersNoMaximise();
    void maximiseImposedAnywayKeepsTheProgram();
    void dataWindowOpensInFront();
};

void TestForm1Wayland::initTestCase() {
    QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
             qPrintable(QGuiApplication::platformName()));
    installFontSubstitutions();
}

// The size hints are all a Wayland program can say about its size: they
// tell the compositor that the window neither grows nor maximises.
void TestForm1Wayland::showsAtItsFixedSize() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), fixedSize(form));
    QCOMPARE(form.minimumSize(), fixedSize(form));
    QCOMPARE(form.maximumSize(), fixedSize(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
}

// Qt takes the minimised state at once and drops it again when the
// compositor says nothing: a tick in between must not shorten the caption
// of a window that may well be on screen.
void TestForm1Wayland::minimisingKeepsTheCaption() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    QVERIFY(form.machine().resizePending);
    form.Timer1_Timer();
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
    QTRY_VERIFY(!form.isMinimized());
    form.Timer1_Timer();
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
    QCOMPARE(form.size(), fixedSize(form));
}

// Asked to minimise, the machine plays on and shows its games: it cannot
// know whether the compositor hid the window, nor when it shows it again.
void TestForm1Wayland::gamesAndCountersGoOnWhenMinimised() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    const std::int64_t before = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= before + 3, 10000);
    QTRY_VERIFY(valueLabel(form, 0)->text().trimmed().toLongLong() >= before + 2);
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
}

// Qt's own title bar (client-side, under Weston) draws the buttons the
// window's flags ask for; a maximise button would send a request that
// Weston answers by ending the program.
void TestForm1Wayland::offersNoMaximise() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!(form.windowHandle()->flags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowHandle()->flags() & Qt::WindowCloseButtonHint);
    QVERIFY(form.windowHandle()->flags() & Qt::WindowMinimizeButtonHint);
}

// What a maximise button, a keyboard shortcut or the compositor's own
// menu would do: the window asks to be maximised, and the compositor
// maximises it. The program lives on and plays on; restored (Qt's title
// bar), the window has its fixed size and hints again.
void TestForm1Wayland::maximiseImposedAnywayKeepsTheProgram() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.windowHandle()->setWindowStates(Qt::WindowMaximized);
    // A round trip to the compositor and back, a few times over: a protocol
    // error would have ended the process by then.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(100);
        QCoreApplication::processEvents();
    }
    const std::int64_t before = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= before + 2, 10000);
    form.windowHandle()->setWindowStates(Qt::WindowNoState);
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), fixedSize(form));
    QTRY_COMPARE(form.minimumSize(), fixedSize(form));
    QTRY_COMPARE(form.maximumSize(), fixedSize(form));
    const std::int64_t after = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= after + 2, 10000);
}

// ﾃﾞｰﾀ opens the data window beside the machine, raised and activated as
// far as the compositor lets a program (an activation token, where the
// compositor offers the protocol and the program has the focus).
void TestForm1Wayland::dataWindowOpensInFront() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QAction*>(QStringLiteral("menu_dat"))->trigger();
    QTRY_VERIFY([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == QStringLiteral("カラメリオのデータ") &&
                window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
                return true;
            }
        }
        return false;
    }());
    const std::int64_t before = form.machine().state.totalGames;
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= before + 2, 10000);
}

QTEST_MAIN(TestForm1Wayland)
#include "tst_form1_wayland.moc"
