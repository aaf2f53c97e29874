// The main window on the offscreen platform: what it shows, tick by tick.

#include <QtTest>

#include <QAccessible>

#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

#include "tests/support/draws.h"
#include "tests/support/scripted_uniform.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

bool underAStroke(QPoint p) {
    for (int drum = 0; drum < kDrumCount; ++drum) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if (FaceView::strokeRect(static_cast<Drum>(drum), segment).contains(p)) {
                return true;
            }
        }
    }
    return false;
}

// A pixel of the display area where the two faces differ, away from strokes.
QPoint spotWhereFacesDiffer(const QImage& normal, const QImage& jackpot) {
    for (int y = 35; y <= 121; ++y) {
        for (int x = 38; x <= 221; ++x) {
            if (normal.pixel(x, y) != jackpot.pixel(x, y) && !underAStroke(QPoint(x, y))) {
                return QPoint(x, y);
            }
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void captionFaceAndIcon();
    void menuCommands();
    void historyListStartsEmptyWithTheFocus();
    void centredOnTheScreenAtLoad();
    void timerStartsAtOneMillisecond();
    void counterRows_data();
    void counterRows();
    void fontsResolveToJapaneseFaces_data();
    void fontsResolveToJapaneseFaces();
    void redZerosBeforeTheFirstTick();
    void labelsChangeOnTheSecondTick();
    void frameLightsTheRightStrokes();
    void effectCodesSwitchTheFace();
    void strokesCoverThePaintedEight_data();
    void strokesCoverThePaintedEight();
    void unchangedPictureRepaintsNothing_data();
    void unchangedPictureRepaintsNothing();
    void changeRepaintsJustItsStrokes();
    void paintOfAWaitingChangeIsMadeGood();
    void repaintsCoalesce();
    void jackpotAppendsItsHistoryLine();
    void drumsAreDescribedOnceStopped();
    void historyListScrollsOnlyWhenAsked();
    void minimisedWindowIsNotDrawn();
    void timerPlaysByItself();
};

void TestForm1::initTestCase() {
    installFontSubstitutions();
}

void TestForm1::captionFaceAndIcon() {
    StillWindow w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("カラメリオ"));
    QCOMPARE(w.form.face()->size(), QSize(562, 145));
    QVERIFY(!w.form.windowIcon().isNull());
    // The icon offers the theme's sizes, so a window system asking for one
    // gets pixel art, not a smoothed 32 x 32: the 16 is its own drawing.
    const QList<QSize> iconSizes = w.form.windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(iconSizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }
    QCOMPARE(
        w.form.windowIcon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(QStringLiteral(":/icon_16.png")).convertToFormat(QImage::Format_ARGB32));
}

void TestForm1::menuCommands() {
    StillWindow w;
    QStringList menu;
    for (QAction* action : w.form.menuBar()->actions()) {
        QVERIFY(action->menu() == nullptr); // commands, not drop-downs
        QVERIFY(action->shortcut().isEmpty());
        menu << action->objectName() + QLatin1Char('=') + action->text();
    }
    QCOMPARE(menu,
             (QStringList{"menu_end=終了", "menu_env=設定", "menu_hlp=ﾍﾙﾌﾟ", "menu_dat=ﾃﾞｰﾀ"}));
}

void TestForm1::historyListStartsEmptyWithTheFocus() {
    StillWindow w;
    QListView* list = historyList(w.form);
    QCOMPARE(list->geometry(), QRect(384, 0, 177, 145));
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->uniformItemSizes());
    QCOMPARE(QApplication::focusWidget(), list);
}

void TestForm1::centredOnTheScreenAtLoad() {
    StillWindow w;
    // The outer frame is centred: the exact halves, then the nearest pixel
    // with halves to even. (The offscreen platform draws a thin frame too.)
    const QRect screen = w.form.screen()->geometry();
    const QSize outer = w.form.frameGeometry().size();
    const auto half = [](int room) { return static_cast<int>(std::nearbyint(room / 2.0)); };
    QTRY_COMPARE(w.form.pos(), screen.topLeft() + QPoint(half(screen.width() - outer.width()),
                                                         half(screen.height() - outer.height())));
}

void TestForm1::timerStartsAtOneMillisecond() {
    StillWindow w;
    QVERIFY(w.form.timer1().isDriftFree());
    // The timer starts enabled at 1 ms; the default speed of 10 reaches it
    // only through the settings dialog.
    Form1 fresh;
    QVERIFY(fresh.timer1().isEnabled());
    QCOMPARE(fresh.timer1().interval(), 1);
    QCOMPARE(fresh.machine().settings.speedInterval, 10);
}

void TestForm1::counterRows_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("valueHeight");
    QTest::newRow("games") << 0 << 4 << "総回転数" << 21;
    QTest::newRow("jackpots") << 1 << 28 << "当たり回数" << 21;
    QTest::newRow("reaches") << 2 << 52 << "リーチ回数" << 17;
    QTest::newRow("balls held") << 3 << 80 << "持ち玉" << 17;
    QTest::newRow("balance") << 4 << 104 << "収支" << 17;
    QTest::newRow("games since jackpot") << 5 << 128 << "はまり回数" << 17;
}

void TestForm1::counterRows() {
    QFETCH(int, k);
    QFETCH(int, top);
    QFETCH(int, valueHeight);
    StillWindow w;
    auto* caption = w.form.findChild<QLabel*>(QStringLiteral("Label1_%1").arg(k));
    QTEST(caption->text(), "caption");
    QCOMPARE(caption->geometry(), QRect(260, top, 57, 17));
    QVERIFY(caption->alignment() & Qt::AlignLeft);
    QLabel* value = valueLabel(w.form, k);
    QCOMPARE(value->text(), QStringLiteral("0"));
    QCOMPARE(value->geometry(), QRect(324, top, 57, valueHeight));
    QVERIFY(value->alignment() & Qt::AlignRight);
    // The initial text "0" stands at the right edge of its column, on grey.
    const QImage picture = value->grab().toImage();
    int rightmostInk = -1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qGray(picture.pixel(x, y)) < 96) {
                rightmostInk = x;
            }
        }
    }
    QVERIFY2(rightmostInk >= picture.width() - 4, qPrintable(QString::number(rightmostInk)));
    QCOMPARE(QColor(picture.pixel(1, 1)), QColor(192, 192, 192));
}

void TestForm1::fontsResolveToJapaneseFaces_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    // One row a line.
    // clang-format off
    QTest::newRow("captions: gothic") << "Label1_0" << "IPAPGothic" << 8.25;
    QTest::newRow("values: mincho") << "Label2_0" << "IPAMincho" << 9.75;
    QTest::newRow("history: monospaced gothic") << "List1" << "IPAGothic" << 9.75;
    // clang-format on
}

void TestForm1::fontsResolveToJapaneseFaces() {
    QFETCH(QString, widget);
    QFETCH(double, points);
    StillWindow w;
    auto* target = w.form.findChild<QWidget*>(widget);
    QVERIFY(target != nullptr);
    const QFontInfo info(target->font());
    QTEST(info.family(), "family");
    QCOMPARE(target->font().pointSizeF(), points);
    QVERIFY(!info.bold());
}

void TestForm1::redZerosBeforeTheFirstTick() {
    StillWindow w;
    const QImage face = grabFace(w.form);
    for (Drum drum : {Drum::Left, Drum::Middle, Drum::Right}) {
        QCOMPARE(drumInPicture(face, drum), QStringLiteral("RRR.RRR"));
    }
    // The face picture unscaled at the top-left, light grey beside it.
    const QImage normal(QStringLiteral(":/face_normal.png"));
    QCOMPARE(normal.size(), QSize(257, 144));
    for (QPoint p : {QPoint(0, 0), QPoint(20, 20), QPoint(256, 143), QPoint(128, 130)}) {
        QCOMPARE(face.pixelColor(p), normal.pixelColor(p));
    }
    QCOMPARE(face.pixelColor(258, 140), QColor(192, 192, 192));
    QCOMPARE(face.pixelColor(100, 144), QColor(192, 192, 192));
    // The first frame, three zeros, changes nothing a person could see.
    w.tick();
    QVERIFY(w.form.face()->pendingRepaint().isEmpty());
    QCOMPARE(grabFace(w.form), face);
}

void TestForm1::labelsChangeOnTheSecondTick() {
    ScriptedUniform random(missDraws());
    StillWindow w(&random);
    w.tick();
    QCOMPARE(valueLabel(w.form, 0)->text(), QStringLiteral("0"));
    w.tick();
    for (int k = 0; k < kCounterCount; ++k) {
        QCOMPARE(valueLabel(w.form, k)->text(), QStringLiteral(" 0"));
    }
}

void TestForm1::frameLightsTheRightStrokes() {
    StillWindow w;
    queueFrame(w.form, 2, 4, 9, 0);
    w.tick();
    const QImage face = grabFace(w.form);
    QCOMPARE(drumInPicture(face, Drum::Left), QStringLiteral(".RRRRR."));
    QCOMPARE(drumInPicture(face, Drum::Middle), QStringLiteral("YY.Y.YY")); // the H
    QCOMPARE(drumInPicture(face, Drum::Right), QStringLiteral("R.RR.RR"));
    // Strokes are 4 px wide: the top bar of the right 9 covers y 63..66.
    const QPoint top = strokeMiddle(Drum::Right, TopBar);
    QCOMPARE(face.pixelColor(top.x(), top.y() - 2), QColor(255, 0, 0));
    QCOMPARE(face.pixelColor(top.x(), top.y() + 1), QColor(255, 0, 0));
    QVERIFY(face.pixelColor(top.x(), top.y() + 3) != QColor(255, 0, 0));
}

void TestForm1::effectCodesSwitchTheFace() {
    const QImage normal =
        QImage(QStringLiteral(":/face_normal.png")).convertToFormat(QImage::Format_RGB32);
    const QImage jackpot =
        QImage(QStringLiteral(":/face_jackpot.png")).convertToFormat(QImage::Format_RGB32);
    const QPoint spot = spotWhereFacesDiffer(normal, jackpot);
    QVERIFY(spot.x() >= 0);
    StillWindow w;
    queueFrame(w.form, 7, 16, 7, 1);
    w.tick();
    QCOMPARE(grabFace(w.form).pixel(spot), jackpot.pixel(spot));
    QCOMPARE(drumInPicture(grabFace(w.form), Drum::Middle), QStringLiteral("R.R..RR"));
    queueFrame(w.form, 7, 16, 7, 0);
    w.tick();
    QCOMPARE(grabFace(w.form).pixel(spot), jackpot.pixel(spot));
    queueFrame(w.form, 7, 16, 7, 2);
    w.tick();
    QCOMPARE(grabFace(w.form).pixel(spot), normal.pixel(spot));
    // Outside the display area the two faces are the same picture.
    QCOMPARE(normal.copy(0, 0, 257, 35), jackpot.copy(0, 0, 257, 35));
}

void TestForm1::strokesCoverThePaintedEight_data() {
    addPaintedEightRows();
}

void TestForm1::strokesCoverThePaintedEight() {
    checkStrokesCoverThePaintedEight();
}

void TestForm1::unchangedPictureRepaintsNothing_data() {
    // Frames played after 2 4 9 with the jackpot face, before the paint:
    // left digit, middle position, right digit, effect code.
    QTest::addColumn<QList<QList<int>>>("frames");
    QTest::newRow("the same frame again") << QList<QList<int>>{{2, 4, 9, 1}};
    QTest::newRow("a digit changed and back") << QList<QList<int>>{{3, 4, 9, 0}, {2, 4, 9, 0}};
    QTest::newRow("the face put out and lit again")
        << QList<QList<int>>{{2, 4, 9, 2}, {2, 4, 9, 1}};
}

void TestForm1::unchangedPictureRepaintsNothing() {
    QFETCH(QList<QList<int>>, frames);
    StillWindow w;
    queueFrame(w.form, 2, 4, 9, 1);
    w.tick();
    QVERIFY(!w.form.face()->pendingRepaint().isEmpty());
    QTRY_VERIFY(w.form.face()->pendingRepaint().isEmpty());
    w.form.face()->repaint(); // what is still waiting paints now, not while counted
    PaintCounter counter(w.form.face());
    for (const QList<int>& frame : frames) {
        queueFrame(w.form, frame[0], frame[1], frame[2], frame[3]);
        w.tick();
    }
    QVERIFY(w.form.face()->pendingRepaint().isEmpty());
    QTest::qWait(50); // long enough for a repaint that should not come
    QCOMPARE(counter.paints, 0);
}

void TestForm1::changeRepaintsJustItsStrokes() {
    StillWindow w;
    queueFrame(w.form, 2, 4, 9, 1);
    w.tick();
    QTRY_VERIFY(w.form.face()->pendingRepaint().isEmpty());
    // 2 -> 3 on the left darkens the lower-left and lights the lower-right.
    queueFrame(w.form, 3, 4, 9, 0);
    w.tick();
    const QRegion expected = QRegion(FaceView::strokeRect(Drum::Left, LowerLeft)) +
                             FaceView::strokeRect(Drum::Left, LowerRight);
    QCOMPARE(w.form.face()->pendingRepaint(), expected);
}

// A paint that comes while a change waits for its repaint (an expose) puts
// the change on the screen; when the frames then go back to what the last
// repaint showed, the screen must follow them back.
void TestForm1::paintOfAWaitingChangeIsMadeGood() {
    StillWindow w;
    queueFrame(w.form, 2, 4, 9, 0);
    w.tick();
    QTRY_VERIFY(w.form.face()->pendingRepaint().isEmpty());
    const QPoint at = w.form.face()->mapTo(&w.form, QPoint(0, 0));
    auto onScreen = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(w.form.winId(), at.x(), at.y(), w.form.face()->width(),
                         w.form.face()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(drumInPicture(onScreen(), Drum::Left), QStringLiteral(".RRRRR.")); // 2
    queueFrame(w.form, 3, 4, 9, 0);
    w.tick();
    w.form.face()->repaint();
    QCOMPARE(drumInPicture(onScreen(), Drum::Left), QStringLiteral("..RRRRR")); // 3
    queueFrame(w.form, 2, 4, 9, 0);
    w.tick();
    QTRY_VERIFY(w.form.face()->pendingRepaint().isEmpty());
    QTRY_COMPARE(drumInPicture(onScreen(), Drum::Left), QStringLiteral(".RRRRR."));
}

void TestForm1::repaintsCoalesce() {
    MersenneUniform random;
    random.seed(3);
    StillWindow w(&random);
    w.form.face()->repaint(); // the first picture paints now, not while counted
    PaintCounter counter(w.form.face());
    w.tick(300); // three hundred frames of a spin without the event loop
    QVERIFY(!w.form.face()->pendingRepaint().isEmpty());
    QTRY_VERIFY(w.form.face()->pendingRepaint().isEmpty());
    // One repaint, however long it takes to come, and no second one after it.
    QTRY_COMPARE(counter.paints, 1);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);
}

void TestForm1::jackpotAppendsItsHistoryLine() {
    ScriptedUniform random(jackpotDraws(7));
    random.push(missDraws());
    StillWindow w(&random);
    while (w.form.machine().state.totalGames < 2) {
        w.tick();
    }
    QCOMPARE(historyLines(w.form), QStringList{"[No  1 ]    1   777"});
    QCOMPARE(valueLabel(w.form, 0)->text(), QStringLiteral(" 1"));
    QCOMPARE(valueLabel(w.form, 1)->text(), QStringLiteral(" 1"));
    QCOMPARE(valueLabel(w.form, 2)->text(), QStringLiteral(" 1"));
    QCOMPARE(valueLabel(w.form, 3)->text(), QStringLiteral(" 3982")); // 4000 - 18
    QCOMPARE(valueLabel(w.form, 4)->text(), QStringLiteral(" 9955"));
    QCOMPARE(valueLabel(w.form, 5)->text(), QStringLiteral(" 1"));
}

// A screen reader reads the drums as the face's description: the digits
// they stand on once a game's drums have stopped, and the jackpot; not
// what they show on the way.
void TestForm1::drumsAreDescribedOnceStopped() {
    ScriptedUniform random(jackpotDraws(7));
    random.push(missDraws());
    random.push(missDraws());
    StillWindow w(&random);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.form.face());
    QVERIFY(face != nullptr);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("図柄"));
    const auto description = [&] { return face->text(QAccessible::Description); };
    QCOMPARE(description(), QStringLiteral("左 0 中 0 右 0"));
    // Spinning through the jackpot: the drums show other digits meanwhile.
    w.tick(100);
    QCOMPARE(w.form.machine().state.totalGames, 1);
    QCOMPARE(description(), QStringLiteral("左 0 中 0 右 0"));
    while (w.form.machine().state.totalGames < 2) {
        w.tick();
    }
    QCOMPARE(description(), QStringLiteral("左 7 中 7 右 7 大当たり"));
    while (w.form.machine().state.totalGames < 3) {
        w.tick();
    }
    QCOMPARE(description(), QStringLiteral("左 1 中 5 右 3"));
}

void TestForm1::historyListScrollsOnlyWhenAsked() {
    ScriptedUniform random;
    for (int i = 0; i < 16; ++i) {
        random.push(jackpotDraws(i % 10));
    }
    StillWindow w(&random);
    QListView* list = historyList(w.form);
    while (w.form.machine().state.totalGames < 16) {
        w.tick();
        if (list->model()->rowCount() == 2) {
            QApplication::processEvents();
            QVERIFY(!list->verticalScrollBar()->isVisible());
        }
    }
    QApplication::processEvents();
    QCOMPARE(list->model()->rowCount(), 15);
    QCOMPARE(historyLines(w.form).at(14), QStringLiteral("[No 15 ]    1   444"));
    QVERIFY(list->verticalScrollBar()->isVisible());
    QCOMPARE(list->verticalScrollBar()->value(), 0); // new lines do not pull the view
    // No line is current or selected until the user picks one, even with the
    // list holding the focus.
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(!list->currentIndex().isValid());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    // The monospaced lines fit the list's width.
    const QFontMetrics metrics(list->font());
    QVERIFY(metrics.horizontalAdvance(historyLines(w.form).at(0)) < list->viewport()->width());
    // A click makes the line under it current and selected, as in any list.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

void TestForm1::minimisedWindowIsNotDrawn() {
    ScriptedUniform random(missDraws());
    StillWindow w(&random);
    w.form.showMinimized();
    QTRY_VERIFY(w.form.isMinimized());
    w.tick(); // the size check and frame 0
    QCOMPARE(w.form.windowTitle(), QStringLiteral("カラメ"));
    queueFrame(w.form, 8, 18, 8, 1);
    w.tick();
    QVERIFY(w.form.face()->pendingRepaint().isEmpty());
    QCOMPARE(w.form.machine().drums.face, Face::Normal);
    QCOMPARE(w.form.machine().state.playIndex, 501); // the frame was played all the same
}

void TestForm1::timerPlaysByItself() {
    Form1 form;
    form.show();
    // The first game is composed on the second tick; the labels then show
    // the games before the current one.
    QTRY_VERIFY(form.machine().state.totalGames >= 3);
    QTRY_COMPARE(valueLabel(form, 0)->text(),
                 QString::number(form.machine().state.totalGames - 1).prepend(QLatin1Char(' ')));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
