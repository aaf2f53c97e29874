#pragma once

#include <QListView>

namespace karamerio {

// The jackpot history's list: a plain list of uniform lines that shows no
// line as current until the user picks one. (A list view otherwise makes its
// first line current whenever it takes the focus, and paints it so, as if
// the program had chosen it.)
class HistoryView : public QListView {
    Q_OBJECT
public:
    explicit HistoryView(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool userChose_ = false; // a click or a key has moved the current line
};

} // namespace karamerio
