#include "windows/main/history_view.h"

#include <QItemSelectionModel>

namespace karamerio {

HistoryView::HistoryView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HistoryView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (!userChose_ && selectionModel() != nullptr) {
        selectionModel()->clearCurrentIndex();
    }
}

void HistoryView::mousePressEvent(QMouseEvent* event) {
    userChose_ = true;
    QListView::mousePressEvent(event);
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    userChose_ = true;
    QListView::keyPressEvent(event);
}

} // namespace karamerio
