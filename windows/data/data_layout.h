#pragma once

#include <QSize>
#include <QVector>

class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;

namespace karamerio {

// Arranges the data window's parts in one of its two layouts. Stacked: the
// slump graph over the drought chart over the planner over the statistics
// in two blocks, the buttons in a row. Compact, for a screen with little
// room beside the main window: a tab for each chart and one for the planner
// and the statistics (one block, scrolled where it must be), the buttons in
// a grid under them.
// Figures as captions and values in two columns.
struct FigureColumns {
    QVector<QLabel*> labels;
    QVector<QLabel*> values;
};

class DataLayout {
public:
    // The parts stay the window's; only their places change. `buttons` in
    // their order on screen: the first two stand apart from the others.
    // The planner's inputs stand over what they foresee (`foreseen`).
    DataLayout(QMainWindow& window, QWidget* graph, QWidget* chart, QWidget* planner,
               FigureColumns foreseen, FigureColumns statistics, QVector<QPushButton*> buttons);

    void arrange(bool compact);
    bool isCompact() const { return compact_; }
    // The client area the layout in force would like.
    QSize preferredSize() const;

private:
    static QWidget* blocks(const FigureColumns& figures, int rowsPerBlock);
    QWidget* plannerPage(bool compact);
    QWidget* buttonRows(bool compact);

    QMainWindow& window_;
    QWidget* graph_;
    QWidget* chart_;
    QWidget* planner_;
    FigureColumns foreseen_;
    FigureColumns statistics_;
    QVector<QPushButton*> buttons_;
    bool compact_ = false;
};

} // namespace karamerio
