// The main window on a real X server with a window manager: placement,
// size and state changes, as the desktop delivers them.

#include <QtTest>

#include <QMenuBar>
#include <QScreen>

#include "windows/common/fonts.h"
#include "windows/main/frame_timer.h"
#include "window_support.h"

using namespace karamerio;
using namespace karamerio::testing;

class TestForm1X11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void centredOnTheScreen();
    void sizeSnapsBackOnTheNextTick();
    void maximisedWindowReturnsToItsSize();
    void minimisingShortensTheCaptionForGood();
    void gamesGoOnWhileMinimised();
};

namespace {

QSize fixedSize(Form1& form) {
    return QSize(562, 145 + form.menuBar()->height());
}

} // namespace

void TestForm1X11::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installFontSubstitutions();
}

void TestForm1X11::centredOnTheScreen() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect screen = form.screen()->geometry();
    const QRect outer = form.frameGeometry();
    // Centred on the window as it was at load, before the window manager
    // put its frame around it: within a frame's width of the centre.
    QVERIFY2(
        std::abs(outer.center().x() - screen.center().x()) <= 8,
        qPrintable(QStringLiteral("%1 vs %2").arg(outer.center().x()).arg(screen.center().x())));
    QVERIFY2(
        std::abs(outer.center().y() - screen.center().y()) <= 20,
        qPrintable(QStringLiteral("%1 vs %2").arg(outer.center().y()).arg(screen.center().y())));
}

void TestForm1X11::sizeSnapsBackOnTheNextTick() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Timer1_Timer();
    QTRY_COMPARE(form.size(), fixedSize(form));
    const QPoint position = form.pos();
    form.resize(700, 300);
    QTRY_COMPARE(form.size(), QSize(700, 300));
    QVERIFY(form.machine().resizePending == 1);
    form.Timer1_Timer();
    QTRY_COMPARE(form.size(), fixedSize(form));
    QCOMPARE(form.machine().resizePending, 0);
    QTRY_COMPARE(form.pos(), position);
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
}

void TestForm1X11::maximisedWindowReturnsToItsSize() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMaximized();
    QTRY_VERIFY(form.machine().resizePending == 1);
    QTest::qWait(100);
    form.Timer1_Timer();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), fixedSize(form));
}

void TestForm1X11::minimisingShortensTheCaptionForGood() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());
    form.Timer1_Timer();
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメ"));
    form.showNormal();
    QTRY_VERIFY(!form.isMinimized());
    form.Timer1_Timer();
    QTRY_COMPARE(form.size(), fixedSize(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメ"));
}

void TestForm1X11::gamesGoOnWhileMinimised() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());
    const std::int64_t before = form.machine().state.totalGames;
    // The timer runs on; a second of 1 ms ticks plays a few games.
    QTRY_VERIFY_WITH_TIMEOUT(form.machine().state.totalGames >= before + 3, 10000);
    QVERIFY(form.pendingRepaint().isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメ"));
    form.showNormal();
    QTRY_VERIFY(!form.isMinimized());
    // Restored, the counters include the games played meanwhile.
    QTRY_VERIFY(valueLabel(form, 0)->text() != QStringLiteral("0"));
    QTRY_VERIFY(valueLabel(form, 0)->text().trimmed().toLongLong() >= before + 2);
}

QTEST_MAIN(TestForm1X11)
#include "tst_form1_x11.moc"
