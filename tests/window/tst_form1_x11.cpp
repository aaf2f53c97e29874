// The main window on a real X server with a window manager: placement,
// size and state changes, as the desktop delivers them.

#include <QtTest>

#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "tests/support/fixed_size.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

class TestForm1X11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void centredOnTheScreen();
    void fixedSizeHints();
    void dialogsHaveFixedSizeHints_data();
    void dialogsHaveFixedSizeHints();
    void sizeSnapsBackOnTheNextTick();
    void maximisedWindowReturnsToItsSize();
    void maximisedWindowReturnsToWhereItWas();
    void minimisingShortensTheCaptionForGood();
    void gamesGoOnWhileMinimised();
};

namespace {

// A property of a window as the window manager reads it, in xprop's words.
QString xprop(const QWidget& window, const char* property) {
    QProcess process;
    process.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                            QString::fromLatin1(property)});
    if (!process.waitForFinished(10000)) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The least and greatest size a window asks for, and what the window manager
// then lets the user do with it.
void checkFixedSizeHints(const QWidget& window, QSize size) {
    const QString hints = xprop(window, "WM_NORMAL_HINTS");
    const QString wanted = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
    QVERIFY2(hints.contains(QStringLiteral("minimum size: ") + wanted), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: ") + wanted), qPrintable(hints));
    QString actions;
    // The manager writes the allowed actions after it has framed the window.
    QTRY_VERIFY((actions = xprop(window, "_NET_WM_ALLOWED_ACTIONS")).contains("CLOSE"));
    for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                "_NET_WM_ACTION_RESIZE"}) {
        QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));
    }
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
    // The outer frame, the window manager's decoration included, is centred
    // once the manager has framed it: within a pixel of the screen's centre
    // (doubled here, so that odd sizes need no rounding).
    const auto offCentre = [&] {
        const QRect outer = form.frameGeometry();
        return QPoint(2 * outer.x() + outer.width() - (2 * screen.x() + screen.width()),
                      2 * outer.y() + outer.height() - (2 * screen.y() + screen.height()));
    };
    QTRY_VERIFY2(std::abs(offCentre().x()) <= 2 && std::abs(offCentre().y()) <= 2,
                 qPrintable(QStringLiteral("outer %1,%2 %3x%4, twice off the centre by %5,%6")
                                .arg(form.frameGeometry().x())
                                .arg(form.frameGeometry().y())
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())
                                .arg(offCentre().x())
                                .arg(offCentre().y())));
    // The frame really is there: the outer rectangle is larger than the client.
    QVERIFY(form.frameGeometry().height() > form.height());
}

void TestForm1X11::fixedSizeHints() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), fixedSize(form));
    checkFixedSizeHints(form, fixedSize(form));
}

void TestForm1X11::dialogsHaveFixedSizeHints_data() {
    QTest::addColumn<bool>("settings");
    QTest::newRow("Form2") << true;
    QTest::newRow("Form3") << false;
}

void TestForm1X11::dialogsHaveFixedSizeHints() {
    QFETCH(bool, settings);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto inside = [&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        checkFixedSizeHints(dialog, dialog.size());
    };
    if (settings) {
        whileOpen<Form2>(form, "menu_env", inside);
    } else {
        whileOpen<Form3>(form, "menu_hlp", inside);
    }
}

void TestForm1X11::sizeSnapsBackOnTheNextTick() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Timer1_Timer();
    QTRY_COMPARE(form.size(), fixedSize(form));
    const QPoint position = form.pos();
    // Whatever changes the size anyway (here the hints lifted first).
    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.resize(700, 300);
    QTRY_COMPARE(form.size(), QSize(700, 300));
    QVERIFY(form.machine().resizePending);
    form.Timer1_Timer();
    QTRY_COMPARE(form.size(), fixedSize(form));
    QVERIFY(!form.machine().resizePending);
    QTRY_COMPARE(form.pos(), position);
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメリオ"));
    // The hints are back as well.
    checkFixedSizeHints(form, fixedSize(form));
}

void TestForm1X11::maximisedWindowReturnsToItsSize() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMaximized();
    QTRY_VERIFY(form.machine().resizePending);
    QTest::qWait(100);
    form.Timer1_Timer();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), fixedSize(form));
}

void TestForm1X11::maximisedWindowReturnsToWhereItWas() {
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(300, 200);
    QTRY_COMPARE(form.pos(), QPoint(300, 200));
    // A maximise forced on the window, past its hints.
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    QTRY_VERIFY(form.size() != fixedSize(form));
    form.Timer1_Timer();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), fixedSize(form));
    QTRY_COMPARE(form.pos(), QPoint(300, 200));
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
    QVERIFY(form.face()->pendingRepaint().isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("カラメ"));
    form.showNormal();
    QTRY_VERIFY(!form.isMinimized());
    // Restored, the counters include the games played meanwhile.
    QTRY_VERIFY(valueLabel(form, 0)->text() != QStringLiteral("0"));
    QTRY_VERIFY(valueLabel(form, 0)->text().trimmed().toLongLong() >= before + 2);
}

QTEST_MAIN(TestForm1X11)
#include "tst_form1_x11.moc"
