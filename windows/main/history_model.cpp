/*
 * Keeps the jackpot lines in a deque and serves them to list views. Each change is bracketed by
 * the model's begin and end calls, so that attached views follow it, and data() builds a line's
 * text through lineText() when asked.
 */
#include "windows/main/history_model.h"

#include "core/machine/game_composition.h"

namespace karamerio {

HistoryModel::HistoryModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryModel::append(const HistoryEntry& entry) {
    const int row = static_cast<int>(entries_.size());
    // The new row's number is the size before the push: with 5 entries it is row 5.
    beginInsertRows(QModelIndex(), row, row);
    entries_.push_back(entry);
    endInsertRows();
}

void HistoryModel::clear() {
    beginResetModel();
    std::deque<HistoryEntry>().swap(entries_); // gives the memory back
    endResetModel();
}

QString HistoryModel::lineText(int row) const {
    if (row < 0 || row >= rowCount()) {
        return QString();
    }
    return QString::fromStdString(historyLine(row + 1, entries_[static_cast<std::size_t>(row)]));
}

// A valid parent is itself a line, and lines have no children.
int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return QVariant();
    }
    return lineText(index.row());
}

} // namespace karamerio
