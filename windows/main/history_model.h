#pragma once

#include <QAbstractListModel>

#include <deque>

#include "core/machine/counter_board.h"

namespace karamerio {

// The jackpot history as the list shows it: one compact entry a jackpot
// (16 bytes), its text formatted by historyLine() only when a line is shown
// or read. A run of days gathers hundreds of thousands of lines; the cost of
// a line stays the same at any length.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit HistoryModel(QObject* parent = nullptr);

    // Adds the latest jackpot's line at the end, in constant time (a deque
    // never moves its entries).
    void append(const HistoryEntry& entry);
    void clear();
    // Every line at once, in place of the ones shown (a resumed run's).
    template <typename Entries> void replace(const Entries& entries) {
        beginResetModel();
        entries_.assign(entries.begin(), entries.end());
        endResetModel();
    }
    const std::deque<HistoryEntry>& entries() const { return entries_; }
    // The text of a line, as shown: row 0 is jackpot No 1.
    QString lineText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::deque<HistoryEntry> entries_;
};

} // namespace karamerio
