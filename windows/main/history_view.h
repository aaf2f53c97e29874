#pragma once

#include <QListView>

namespace karamerio {

// The jackpot history's list: lines of one height, one below the other,
// scrolled a line at a time, copied by Ctrl+C.
//
// It places its lines by arithmetic (row x line height) instead of the list
// view's own layout, which keeps a position for every line and recomputes
// all of them whenever a line is added: at a million lines that costs tens of
// milliseconds a jackpot. Here adding a line costs the same at any length.
//
// It also shows no line as current until the user picks one (a list view
// otherwise makes its first line current whenever it takes the focus, and
// paints it so, as if the program had chosen it).
class HistoryView : public QListView {
    Q_OBJECT
public:
    explicit HistoryView(QWidget* parent = nullptr);

    // Puts the selected lines on the clipboard, one a line, or every line
    // when none is selected (Ctrl+C here: the list view's own copies its
    // current line only, even when nothing is selected).
    void copyLines() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void updateGeometries() override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rows() const;
    int lineHeight() const;   // at least 1
    int visibleLines() const; // whole lines in the viewport, at least 1
    int firstShownLine() const;

    mutable int lineHeight_ = 0; // 0: to be measured again
    bool userChose_ = false;     // a click or a key has moved the current line
};

} // namespace karamerio
