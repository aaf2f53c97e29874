#include "windows/data/data_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace karamerio {

namespace {

// The client areas the layouts would like where the screen has room.
constexpr QSize kStackedSize(660, 640);
constexpr QSize kCompactSize(420, 520);

// The stacked layout's statistics: two blocks side by side, this many rows
// each.
constexpr int kRowsPerBlock = 7;

} // namespace

DataLayout::DataLayout(QMainWindow& window, QWidget* graph, QWidget* chart, QWidget* planner,
                       FigureColumns foreseen, FigureColumns statistics,
                       QVector<QPushButton*> buttons)
    : window_(window), graph_(graph), chart_(chart), planner_(planner),
      foreseen_(std::move(foreseen)), statistics_(std::move(statistics)),
      buttons_(std::move(buttons)) {}

QSize DataLayout::preferredSize() const {
    return compact_ ? kCompactSize : kStackedSize;
}

// A new central widget each time: the parts move into it, and the old one
// goes with whatever held them there (the tabs, the scrolled page).
void DataLayout::arrange(bool compact) {
    compact_ = compact;
    auto* central = new QWidget(&window_);
    auto* layout = new QVBoxLayout(central);
    if (compact) {
        auto* tabs = new QTabWidget(central);
        tabs->setObjectName(QStringLiteral("DataTabs"));
        tabs->setDocumentMode(true);
        tabs->addTab(graph_, QStringLiteral("スランプグラフ"));
        tabs->addTab(chart_, QStringLiteral("はまりの分布"));
        auto* scrolled = new QScrollArea;
        scrolled->setFrameShape(QFrame::NoFrame);
        scrolled->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(plannerPage(true));
        column->addWidget(blocks(statistics_, static_cast<int>(statistics_.labels.size())), 1);
        scrolled->setWidget(page);
        tabs->addTab(scrolled, QStringLiteral("統計"));
        layout->addWidget(tabs, 1);
    } else {
        layout->addWidget(graph_, 3);
        layout->addWidget(chart_, 2);
        layout->addWidget(plannerPage(false));
        layout->addWidget(blocks(statistics_, kRowsPerBlock));
        // The tabs hid the page they did not show.
        graph_->show();
        chart_->show();
    }
    layout->addWidget(buttonRows(compact));
    window_.setCentralWidget(central);
}

// The inputs over their figures: two blocks of two rows stacked, one block
// compact.
QWidget* DataLayout::plannerPage(bool compact) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(planner_);
    planner_->show();
    const int rows = static_cast<int>(foreseen_.labels.size());
    column->addWidget(blocks(foreseen_, compact ? rows : (rows + 1) / 2));
    return page;
}

// Label and value in two columns, the numbers right-aligned; a block of
// `rowsPerBlock` rows, the next block beside it.
QWidget* DataLayout::blocks(const FigureColumns& figures, int rowsPerBlock) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto& labels = figures.labels;
    for (int i = 0; i < labels.size(); ++i) {
        const int block = i / rowsPerBlock;
        grid->addWidget(labels[i], i % rowsPerBlock, 3 * block);
        grid->addWidget(figures.values[i], i % rowsPerBlock, 3 * block + 1);
        labels[i]->show();
        figures.values[i]->show();
    }
    const int blocks = (static_cast<int>(labels.size()) + rowsPerBlock - 1) / rowsPerBlock;
    for (int block = 0; block < blocks; ++block) {
        grid->setColumnStretch(3 * block + 1, 1);
        if (block > 0) {
            grid->setColumnMinimumWidth(3 * block - 1, 16);
        }
    }
    // Rows at the top of a tall page, not spread over it.
    grid->setRowStretch(std::min(rowsPerBlock, static_cast<int>(labels.size())), 1);
    return page;
}

// One row, the first two buttons on the left and the others on the right;
// compact, a grid of three columns, narrow enough for a screen's side.
QWidget* DataLayout::buttonRows(bool compact) {
    auto* rows = new QWidget;
    if (compact) {
        auto* grid = new QGridLayout(rows);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < buttons_.size(); ++i) {
            grid->addWidget(buttons_[i], i / 3, i % 3);
            buttons_[i]->show();
        }
        return rows;
    }
    auto* row = new QHBoxLayout(rows);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < buttons_.size(); ++i) {
        if (i == 2) {
            row->addStretch(1);
        }
        row->addWidget(buttons_[i]);
        buttons_[i]->show();
    }
    return rows;
}

} // namespace karamerio
