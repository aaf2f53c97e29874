// The jackpot history as a long run leaves it: a hundred thousand lines in
// the list, read back as the list shows them.

#include <QtTest>

#include <QScrollBar>

#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/main/frame_timer.h"
#include "windows/main/history_model.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// The line of jackpot i (0 for the first): the games and digits vary.
HistoryEntry entryOf(int i) {
    return {1 + i % 997, static_cast<std::int8_t>(i % 10)};
}

// Appends the lines of the first `count` jackpots and lets the list show
// them.
void appendLines(Form1& form, int count) {
    for (int i = 0; i < count; ++i) {
        form.history().append(entryOf(i));
    }
    QApplication::processEvents();
}

QString shownText(QListView* list, int row) {
    return list->model()->index(row, 0).data().toString();
}

// The pixel rows of the list's viewport that show the selection's highlight,
// as [first, last] (first -1 when no highlighted line is in sight). Looked
// for near the right edge, beyond the end of every line's text, where only
// the highlight differs from the list's ground.
std::pair<int, int> highlightedBand(QListView* list) {
    const QImage picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground = list->palette().color(QPalette::Base);
    const int x = picture.width() - 3;
    int first = -1;
    int last = -2;
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixelColor(x, y) != ground) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

// The widget as the window on screen has it, not as it would paint now.
QImage onScreen(QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage painted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aHundredThousandLines();
    void clearedHistoryStartsAgainAtNumberOne();
    void theChosenLineStaysInSight_data();
    void theChosenLineStaysInSight();
    void theLineBelowTheLastWholeOneShowsItsTop_data();
    void theLineBelowTheLastWholeOneShowsItsTop();
    void aNewLineShowsAtOnce_data();
    void aNewLineShowsAtOnce();
};

void TestHistory::initTestCase() {
    installFontSubstitutions();
}

void TestHistory::aHundredThousandLines() {
    StillWindow w;
    Form1& form = w.form;
    QListView* list = historyList(form);
    QCOMPARE(QApplication::focusWidget(), list);
    appendLines(form, 100000);

    QCOMPARE(list->model()->rowCount(), 100000);
    // The number is the position; past 999 its field keeps the last digits.
    QCOMPARE(shownText(list, 0), QStringLiteral("[No  1 ]    1   000"));
    QCOMPARE(shownText(list, 998), QStringLiteral("[No999 ]    2   888"));
    QCOMPARE(shownText(list, 49999), QStringLiteral("[No000 ]  150   999"));
    QCOMPARE(shownText(list, 99999), QStringLiteral("[No000 ]  300   999"));
    QCOMPARE(form.history().lineText(99999), shownText(list, 99999));
    QVERIFY(!list->model()->index(100000, 0).data().isValid());

    // The view stays at the top, the bar shows the overflow, and no line is
    // current or selected, not even after the list loses and regains the
    // focus (a list view would make its first line current then).
    QVERIFY(list->verticalScrollBar()->isVisible());
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QCOMPARE(list->indexAt(QPoint(4, 4)).row(), 0);
    list->clearFocus();
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QVERIFY(list->hasFocus());
    QVERIFY(!list->currentIndex().isValid());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());

    // The user's own choice counts: the first key picks the first line, the
    // next ones move from it, and the view follows the user's line.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 99999);
    QVERIFY(list->verticalScrollBar()->value() > 0);
    list->clearFocus();
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentIndex().row(), 99999);
}

void TestHistory::clearedHistoryStartsAgainAtNumberOne() {
    StillWindow w;
    Form1& form = w.form;
    QListView* list = historyList(form);
    appendLines(form, 40);
    QVERIFY(list->verticalScrollBar()->isVisible());
    form.history().clear();
    QApplication::processEvents();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!list->verticalScrollBar()->isVisible());
    form.history().append({245, 7});
    QCOMPARE(historyLines(form), QStringList{"[No  1 ]  245   777"});
}

void TestHistory::theChosenLineStaysInSight_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");
    // The first key picks the first line; the others move from there.
    QTest::newRow("End shows the last line") << 100 << QList<int>{Qt::Key_Down, Qt::Key_End} << 99;
    QTest::newRow("End of a list that fits") << 5 << QList<int>{Qt::Key_Down, Qt::Key_End} << 4;
    QTest::newRow("Down past the bottom line") << 40 << QList<int>(16, Qt::Key_Down) << 15;
    QTest::newRow("End, then Up") << 100 << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Up} << 98;
    QTest::newRow("End, then Home")
        << 100 << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Home} << 0;
}

// Whatever key moved it, the line the user chose is on screen, whole and
// highlighted, and a click on the highlight picks that same line.
void TestHistory::theChosenLineStaysInSight() {
    QFETCH(int, lines);
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);
    StillWindow w;
    Form1& form = w.form;
    QListView* list = historyList(form);
    appendLines(form, lines);
    for (const int key : keys) {
        QTest::keyClick(list, static_cast<Qt::Key>(key));
    }
    QApplication::processEvents();
    QCOMPARE(list->currentIndex().row(), chosen);

    const auto [top, bottom] = highlightedBand(list);
    QVERIFY2(top >= 0, "no highlighted line in sight");
    QCOMPARE(bottom - top + 1, list->sizeHintForRow(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list->viewport()->width() / 2, (top + bottom) / 2));
    QCOMPARE(list->currentIndex().row(), chosen);
}

void TestHistory::theLineBelowTheLastWholeOneShowsItsTop_data() {
    QTest::addColumn<int>("firstLine");
    QTest::newRow("at the top") << 0;
    QTest::newRow("scrolled down by the bar") << 7;
}

// The list is a little taller than its whole lines: below the last of them
// the next line shows its top, as the cue that more lines follow. Its pixels
// are those of the same line's top once a line further down brings it whole
// into view.
void TestHistory::theLineBelowTheLastWholeOneShowsItsTop() {
    QFETCH(int, firstLine);
    StillWindow w;
    Form1& form = w.form;
    QListView* list = historyList(form);
    appendLines(form, 40);
    const int lineHeight = list->sizeHintForRow(0);
    const int whole = list->viewport()->height() / lineHeight;
    const int strip = list->viewport()->height() - whole * lineHeight;
    if (strip == 0) {
        QSKIP("with these fonts the list holds whole lines only");
    }
    const auto shown = [list] {
        return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    list->verticalScrollBar()->setValue(firstLine);
    QApplication::processEvents();
    const QImage below = shown().copy(0, whole * lineHeight, list->viewport()->width(), strip);
    list->verticalScrollBar()->setValue(firstLine + 1);
    QApplication::processEvents();
    const QImage top = shown().copy(0, (whole - 1) * lineHeight, list->viewport()->width(), strip);
    QImage empty(top.size(), top.format());
    empty.fill(list->palette().color(QPalette::Base));
    QVERIFY2(top != empty,
             "the lines' top pixel rows are empty with these fonts: nothing to compare");
    QCOMPARE(below, top);
}

void TestHistory::aNewLineShowsAtOnce_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("below the lines of a short list") << 3 << false;
    // The new line's place is the one below the last whole line.
    QTest::newRow("below the last whole line, scrolled to the end") << 40 << true;
}

// A jackpot's line shows on screen as soon as it is added wherever its place
// is in sight, whole or in part.
void TestHistory::aNewLineShowsAtOnce() {
    QFETCH(int, lines);
    QFETCH(bool, atTheEnd);
    StillWindow w;
    Form1& form = w.form;
    QListView* list = historyList(form);
    appendLines(form, lines);
    if (atTheEnd) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    }
    QTRY_COMPARE(onScreen(list->viewport()), painted(list->viewport()));

    const QImage before = onScreen(list->viewport());
    form.history().append(entryOf(lines));
    QTRY_COMPARE(onScreen(list->viewport()), painted(list->viewport()));
    const QModelIndex added = list->model()->index(lines, 0);
    if (list->visualRect(added).intersects(list->viewport()->rect())) {
        QVERIFY(onScreen(list->viewport()) != before);
    }
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
