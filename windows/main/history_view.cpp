/*
 * Converts rows to pixels and back with one line height and the scroll bar's value, which is the
 * row number of the top line. Painting, hit testing and selection all read these two, so they
 * agree on where a line stands. updateGeometries() must follow a change of the row count or the
 * height, because it sets the bar's range. Several overrides call QAbstractItemView directly,
 * passing over the list view's version, which works from a layout not used here. Setting
 * lineHeight_ to 0 makes the next reader measure again.
 */
#include "windows/main/history_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace karamerio {

HistoryView::HistoryView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // WidgetShortcut limits the key to the time this list itself has the focus, so other widgets
    // of the window keep their own copy.
    auto* copy = new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &HistoryView::copyLines);
}

void HistoryView::copyLines() const {
    QStringList lines;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        lines << index.data().toString();
    }
    // Read from the model and not from the screen, so lines scrolled out of sight are copied too.
    if (lines.isEmpty()) {
        for (int row = 0; row < rows(); ++row) {
            lines << model()->index(row, 0, rootIndex()).data().toString();
        }
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

int HistoryView::rows() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

// Measured on first use and kept until lineHeight_ goes back to 0. An empty list has no line to
// measure and takes the font's height. The floor of 1 matters because visibleLines(), indexAt()
// and setSelection() divide by the result.
int HistoryView::lineHeight() const {
    if (lineHeight_ == 0) {
        // Every line has the first one's size.
        if (rows() > 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex first = model()->index(0, 0, rootIndex());
            lineHeight_ = itemDelegateForIndex(first)->sizeHint(option, first).height();
        }
        lineHeight_ = std::max(1, lineHeight_ > 0 ? lineHeight_ : fontMetrics().height());
    }
    return lineHeight_;
}

int HistoryView::firstShownLine() const {
    return verticalScrollBar()->value();
}

// Rounded down: a viewport of 100 pixels with lines of 18 holds 5 whole lines, and the part of a
// sixth is left to paintEvent().
int HistoryView::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

QRect HistoryView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) {
        return QRect();
    }
    return QRect(0, index.row() * lineHeight() - verticalOffset(), viewport()->width(),
                 lineHeight());
}

// The inverse of visualRect(): y = 40 with an offset of 180 gives 220 / 18 = row 12. A point below
// the last line gives an invalid index.
QModelIndex HistoryView::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) {
        return QModelIndex();
    }
    const int row = (point.y() + verticalOffset()) / lineHeight();
    return row < rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void HistoryView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    const int first = firstShownLine();
    const int shown = visibleLines();
    int wanted = first;
    switch (hint) {
    case EnsureVisible:
        wanted = row < first ? row : row >= first + shown ? row - shown + 1 : first;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - shown + 1;
        break;
    case PositionAtCenter:
        wanted = row - shown / 2;
        break;
    }
    // May lie outside the bar's range, as at the list's ends; setValue() brings it back inside.
    verticalScrollBar()->setValue(wanted);
}

void HistoryView::doItemsLayout() {
    lineHeight_ = 0;
    QAbstractItemView::doItemsLayout(); // the scroll bars, then a repaint
}

void HistoryView::reset() {
    QListView::reset();
    // Cleared before updateGeometries(), which measures again from the new rows to set the bar's
    // range.
    lineHeight_ = 0;
    updateGeometries();
}

void HistoryView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Not the list view's: it lays every line out again.
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    if (start < firstShownLine() + visibleLines() + 1) {
        viewport()->update();
    }
}

void HistoryView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void HistoryView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        // value(0) gives an invalid index when the selection is empty, so no event goes out for
        // it. Single selection leaves at most one line on either side.
        const QModelIndex chosen = selected.indexes().value(0);
        if (chosen.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(chosen.row());
            QAccessible::updateAccessibility(&event);
        }
        const QModelIndex dropped = deselected.indexes().value(0);
        if (dropped.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(dropped.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void HistoryView::updateGeometries() {
    // One step of the bar is one line; the bar shows only when lines overflow.
    const int shown = visibleLines();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setRange(0, std::max(0, rows() - shown));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int HistoryView::horizontalOffset() const {
    return 0;
}

int HistoryView::verticalOffset() const {
    return firstShownLine() * lineHeight();
}

// Gives the line a key leads to, and leaves making it current to the caller. Moves stop at the
// first and last line without wrapping; left and right stay on the same line.
QModelIndex HistoryView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) {
        return QModelIndex();
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, 0, rootIndex()); // the first key picks the first line
    }
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= visibleLines();
        break;
    case MovePageDown:
        row += visibleLines();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void HistoryView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int first = std::max(0, (area.top() + verticalOffset()) / lineHeight());
    // In an empty list this is -1, below any value of first, so the branch below is taken and no
    // index is built. That branch still passes the command on with an empty selection, so a
    // command that clears does clear.
    const int last = std::min(rows() - 1, (area.bottom() + verticalOffset()) / lineHeight());
    if (area.right() < 0 || area.left() >= viewport()->width() || first > last) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
        command);
}

QRegion HistoryView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) {
            continue;
        }
        const QRect lines(0, range.top() * lineHeight() - verticalOffset(), viewport()->width(),
                          (range.bottom() - range.top() + 1) * lineHeight());
        region += lines.intersected(viewport()->rect());
    }
    return region;
}

void HistoryView::scrollContentsBy(int, int) {
    viewport()->update(); // a few lines: painting them again is the scroll
}

void HistoryView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const int first = firstShownLine();
    // One line more than visibleLines() counts, for the one cut off at the bottom. Without rows,
    // or without a model, last is -1 and the loop never runs.
    const int last = std::min(rows() - 1, first + visibleLines());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // A fresh copy for each line, so that the selected and focus states set below do not carry
        // over to the next.
        QStyleOptionViewItem option = base;
        option.rect = visualRect(index);
        if (!event->rect().intersects(option.rect)) {
            continue;
        }
        if (selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (index == current && hasFocus()) {
            option.state |= QStyle::State_HasFocus;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void HistoryView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cleared before the base class reacts, so that a layout it starts measures with the new
        // font or style.
        lineHeight_ = 0;
    }
    QListView::changeEvent(event);
}

// The base class goes first because it is what makes a line current; clearing earlier would be
// undone. Only the current line is cleared, not the selection.
void HistoryView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (!userChose_ && selectionModel() != nullptr) {
        selectionModel()->clearCurrentIndex();
    }
}

void HistoryView::mousePressEvent(QMouseEvent* event) {
    // Stays set from here on, even through a reset(), so later focus changes leave the current
    // line alone.
    userChose_ = true;
    QListView::mousePressEvent(event);
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    userChose_ = true;
    QListView::keyPressEvent(event);
}

} // namespace karamerio
