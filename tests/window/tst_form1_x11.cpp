// The main window on a real X server with a window manager: placement,
// size and state changes, as the desktop delivers them.

#include <QtTest>

#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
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
    void keptOnASmallScreen();
    void fixedSizeHints();
    void dialogsHaveFixedSizeHints_data();
    void dialogsHaveFixedSizeHints();
    void sizeSnapsBackOnTheNextTick();
    void maximisedWindowReturnsToItsSize();
    void maximisedWindowReturnsToWhereItWas_data();
    void maximisedWindowReturnsToWhereItWas();
    void minimisingShortensTheCaptionForGood();
    void gamesGoOnWhileMinimised();
    void nothingButTheProgramOnTheDesktop();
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

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A number xwininfo prints after `label`.
int xwininfoValue(const QString& text, const QString& label) {
    const qsizetype at = text.indexOf(label);
    return at < 0 ? -1
                  : text.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// The client area on the screen as the X server has it, in device pixels.
QRect clientOnScreen(const QWidget& window) {
    const QString info =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    return QRect(xwininfoValue(info, QStringLiteral("Absolute upper-left X:")),
                 xwininfoValue(info, QStringLiteral("Absolute upper-left Y:")),
                 xwininfoValue(info, QStringLiteral("Width:")),
                 xwininfoValue(info, QStringLiteral("Height:")));
}

QSize rootSize() {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    return QSize(xwininfoValue(info, QStringLiteral("Width:")),
                 xwininfoValue(info, QStringLiteral("Height:")));
}

// The frame's extents (left, right, top, bottom) as the window manager
// states them, in device pixels; empty until it has.
QList<int> frameExtents(const QWidget& window) {
    const QString text = xprop(window, "_NET_FRAME_EXTENTS");
    if (!text.contains(QLatin1Char('='))) {
        return {};
    }
    QList<int> extents;
    for (const QString& number : text.section(QLatin1Char('='), 1).split(QLatin1Char(','))) {
        extents << number.trimmed().toInt();
    }
    return extents.size() == 4 ? extents : QList<int>{};
}

// Whether the outer frame, the window manager's `extents` included, stands
// within a device pixel of the screen's centre; `offCentre` gets twice the
// distance (so that odd sizes need no rounding) and `outer` the frame.
bool outerFrameCentred(const QWidget& window, const QList<int>& extents, QPoint& offCentre,
                       QRect& outer) {
    const QSize screen = rootSize();
    const QRect client = clientOnScreen(window);
    outer = client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
    offCentre = QPoint(2 * outer.x() + outer.width() - screen.width(),
                       2 * outer.y() + outer.height() - screen.height());
    return std::abs(offCentre.x()) <= 2 && std::abs(offCentre.y()) <= 2;
}

// The size in device pixels, as the window manager reads it.
QSize devicePixels(const QWidget& window, QSize size) {
    return (QSizeF(size) * window.devicePixelRatioF()).toSize();
}

// The least and greatest size a window asks for, and what the window manager
// then lets the user do with it.
void checkFixedSizeHints(const QWidget& window, QSize size) {
    size = devicePixels(window, size);
    const QString wanted = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
    // The program writes its requests to the X server when it is back in its
    // event loop.
    QString hints;
    QTRY_VERIFY2((hints = xprop(window, "WM_NORMAL_HINTS"))
                     .contains(QStringLiteral("minimum size: ") + wanted),
                 qPrintable(hints));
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

// The outer frame, the window manager's decoration included, is centred
// once the manager has framed it and said how large its frame is, which
// some managers do only after the first expose: within a device pixel of
// the screen's centre, at every scale (measured in the X server's pixels,
// doubled here so that odd sizes need no rounding).
void TestForm1X11::centredOnTheScreen() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<int> extents;
    QTRY_VERIFY((extents = frameExtents(form)).size() == 4);
    // The frame really is there: it is higher than the client.
    QVERIFY(extents[2] + extents[3] > 0);
    const QSize screen = rootSize();
    QPoint offCentre;
    QRect outer;
    const auto centred = [&] { return outerFrameCentred(form, extents, offCentre, outer); };
    // Centred, and it stays there.
    const bool stays = waitUntilSteady(centred);
    QVERIFY2(stays, qPrintable(QStringLiteral("%1 (%2): outer %3,%4 %5x%6 on %7x%8, twice "
                                              "off the centre by %9,%10")
                                   .arg(qEnvironmentVariable("KARAMERIO_WM"))
                                   .arg(form.devicePixelRatioF())
                                   .arg(outer.x())
                                   .arg(outer.y())
                                   .arg(outer.width())
                                   .arg(outer.height())
                                   .arg(screen.width())
                                   .arg(screen.height())
                                   .arg(offCentre.x())
                                   .arg(offCentre.y())));
}

// A frame larger than the screen (here the window at scale 2 on 1024 x 768)
// cannot be centred: its top-left corner stays on the screen, so that the
// caption and the menu can be reached, and it is centred along the axis it
// fits on.
void TestForm1X11::keptOnASmallScreen() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<int> extents;
    QTRY_VERIFY((extents = frameExtents(form)).size() == 4);
    const QSize screen = rootSize();
    QPoint offCentre;
    QRect outer;
    outerFrameCentred(form, extents, offCentre, outer);
    if (outer.width() <= screen.width()) {
        QSKIP("the window fits on this screen: centredOnTheScreen covers it");
    }
    // On the screen's left edge, as close as Qt's grid of logical pixels
    // lets the client stand.
    const auto onTheLeftEdge = [&] {
        outerFrameCentred(form, extents, offCentre, outer);
        return outer.x() >= 0 && outer.x() < form.devicePixelRatioF();
    };
    QTRY_VERIFY2(onTheLeftEdge(), qPrintable(QString::number(outer.x())));
    QVERIFY2(std::abs(offCentre.y()) <= 2, qPrintable(QString::number(offCentre.y())));
    // And it stays there.
    QTest::qWait(300);
    QVERIFY2(onTheLeftEdge(), qPrintable(QString::number(outer.x())));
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

void TestForm1X11::maximisedWindowReturnsToWhereItWas_data() {
    QTest::addColumn<bool>("movedFirst");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised where it stands") << false << true;
    // Some window managers (fluxbox) move the window to the screen's edge
    // and stretch it before they say that they maximised it, if they do.
    QTest::newRow("moved to the edge on the way") << true << true;
    QTest::newRow("moved to the edge and stretched") << true << false;
}

void TestForm1X11::maximisedWindowReturnsToWhereItWas() {
    QFETCH(bool, movedFirst);
    QFETCH(bool, maximised);
    Form1 form;
    form.timer1().setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<int> extents;
    QTRY_VERIFY((extents = frameExtents(form)).size() == 4);
    // Once the program has centred the framed window (a move before that is
    // one a person cannot make), moved elsewhere, as by a person (here
    // another program: a pager).
    QPoint offCentre;
    QRect outer;
    QVERIFY(waitUntilSteady([&] { return outerFrameCentred(form, extents, offCentre, outer); }));
    const QRect centred = clientOnScreen(form);
    run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(form.winId()),
                                    QStringLiteral("300"), QStringLiteral("200")});
    // Where the client stands then, in the X server's pixels, once the
    // program has seen the move too.
    QRect before;
    QTRY_VERIFY2((before = clientOnScreen(form)) != centred &&
                     before.topLeft() == form.geometry().topLeft() * form.devicePixelRatioF(),
                 qPrintable(QStringLiteral("on the screen at %1,%2, for the program at %3,%4")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(form.geometry().x())
                                .arg(form.geometry().y())));
    // Held for a while, as by a person who moved it and then maximised it.
    QTest::qWait(1000);
    // A maximise forced on the window, past its hints.
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (movedFirst) {
        form.move(form.x(), 0);
    }
    if (maximised) {
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
    } else {
        form.setMinimumSize(0, 0);
        form.resize(fixedSize(form).width(), 500);
    }
    // A loaded machine (the sanitizer build, tests in parallel) may take
    // the window manager a few seconds: these wait longer than QTest's 5 s.
    constexpr int kPatience = 20000;
    QTRY_VERIFY_WITH_TIMEOUT(form.size() != fixedSize(form), kPatience);
    form.Timer1_Timer();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isMaximized(), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(form.size(), fixedSize(form), kPatience);
    // Where it stood, and it stays there.
    QRect after;
    const bool returned =
        waitUntilSteady([&] { return (after = clientOnScreen(form)) == before; }, kPatience);
    QVERIFY2(returned, qPrintable(QStringLiteral("at %1,%2 %3x%4, not %5,%6 %7x%8")
                                      .arg(after.x())
                                      .arg(after.y())
                                      .arg(after.width())
                                      .arg(after.height())
                                      .arg(before.x())
                                      .arg(before.y())
                                      .arg(before.width())
                                      .arg(before.height())));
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

// The window manager of the test's desktop opens no window of its own (a
// message of a missing wallpaper tool, say) that would take the focus from
// the program or stand over it: the manager's list of the windows it
// manages holds the program's window alone, and it is the active one.
void TestForm1X11::nothingButTheProgramOnTheDesktop() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.isActiveWindow());
    const QString ours = QStringLiteral("0x%1").arg(form.winId(), 0, 16);
    QString clients;
    QTRY_VERIFY((clients = run(QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}))
                    .contains(ours));
    static const QRegularExpression window(QStringLiteral("0x[0-9a-f]+"));
    for (const QRegularExpressionMatch& match : window.globalMatch(clients)) {
        QVERIFY2(match.captured() == ours, qPrintable(clients));
    }
    QVERIFY(form.isActiveWindow());
}

QTEST_MAIN(TestForm1X11)
#include "tst_form1_x11.moc"
