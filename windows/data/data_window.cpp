#include "windows/data/data_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/saving/record_csv.h"
#include "core/statistics/run_statistics.h"
#include "files/run_file_io.h"
#include "windows/common/file_dialog.h"
#include "windows/common/fonts.h"
#include "windows/data/drought_chart.h"
#include "windows/data/slump_graph.h"
#include "windows/data/statistics_text.h"
#include "windows/data/window_placement.h"

namespace karamerio {

namespace {

const QString kPause = QStringLiteral("一時停止");
const QString kResume = QStringLiteral("再開");

// The window's size when the screen has room for it, its client area.
constexpr QSize kPreferredSize(660, 640);

// The statistics in two blocks side by side, this many rows each.
constexpr int kRowsPerBlock = 7;

} // namespace

DataWindow::DataWindow(const RunStatistics& statistics, const MachineSettings& settings,
                       QWidget* parent)
    : QMainWindow(parent), statistics_(statistics), settings_(settings) {
    setObjectName(QStringLiteral("DataWindow"));
    setWindowTitle(QStringLiteral("カラメリオのデータ"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    // One face for kana and digits alike.
    setFont(regularFont(kGothic, 9));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    graph_ = new SlumpGraph(statistics_, central);
    chart_ = new DroughtChart(statistics_, settings_, central);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(graph_, 3);
    layout->addWidget(chart_, 2);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    createStatistics(central, grid);

    auto* buttons = new QHBoxLayout;
    pauseButton_ = new QPushButton(kPause, central);
    pauseButton_->setObjectName(QStringLiteral("PauseButton"));
    auto* reset = new QPushButton(QStringLiteral("リセット"), central);
    reset->setObjectName(QStringLiteral("ResetButton"));
    auto* save = new QPushButton(QStringLiteral("画像を保存"), central);
    save->setObjectName(QStringLiteral("SaveButton"));
    buttons->addWidget(pauseButton_);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(save);
    saveRunButton_ = new QPushButton(QStringLiteral("記録を保存…"), central);
    saveRunButton_->setObjectName(QStringLiteral("SaveRunButton"));
    auto* exportCsv = new QPushButton(QStringLiteral("CSV に書き出す…"), central);
    exportCsv->setObjectName(QStringLiteral("ExportCsvButton"));
    buttons->addWidget(saveRunButton_);
    buttons->addWidget(exportCsv);
    layout->addLayout(buttons);
    connect(saveRunButton_, &QPushButton::clicked, this, &DataWindow::chooseAndSaveRun);
    connect(exportCsv, &QPushButton::clicked, this, &DataWindow::chooseAndExportCsv);
    connect(pauseButton_, &QPushButton::clicked, this, &DataWindow::pauseToggled);
    connect(reset, &QPushButton::clicked, this, &DataWindow::resetRequested);
    connect(save, &QPushButton::clicked, this, &DataWindow::chooseAndSaveGraph);
    createShortcuts();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
    refreshTimer_->setInterval(kRefreshMilliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, &DataWindow::refreshIfChanged);

    resize(kPreferredSize);
    refresh();
}

DataWindow::~DataWindow() = default;

// Label and value in two columns, the numbers right-aligned; each value's
// accessible name is "label: value", so a screen reader reads the pair.
void DataWindow::createStatistics(QWidget* central, QGridLayout* grid) {
    const int count = static_cast<int>(statisticsRows(statistics_, settings_, 0, false).size());
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(central);
        label->setObjectName(QStringLiteral("StatisticsLabel_%1").arg(i));
        auto* value = new QLabel(central);
        value->setObjectName(QStringLiteral("Statistics_%1").arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setBuddy(value);
        const int block = i / kRowsPerBlock;
        grid->addWidget(label, i % kRowsPerBlock, 3 * block);
        grid->addWidget(value, i % kRowsPerBlock, 3 * block + 1);
        labels_ << label;
        values_ << value;
    }
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
}

// The main window's keys, here too.
void DataWindow::createShortcuts() {
    auto* pause = new QShortcut(QKeySequence(Qt::Key_Pause), this);
    connect(pause, &QShortcut::activated, this, &DataWindow::pauseToggled);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &DataWindow::quitRequested);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &DataWindow::helpRequested);
}

void DataWindow::setPaused(bool paused) {
    paused_ = paused;
    pauseButton_->setText(paused ? kResume : kPause);
    refresh();
}

void DataWindow::setFrameInterval(int milliseconds) {
    frameInterval_ = milliseconds;
    refresh();
}

QStringList DataWindow::statisticsTexts() const {
    QStringList texts;
    for (const QLabel* value : values_) {
        texts << value->accessibleName();
    }
    return texts;
}

void DataWindow::refresh() {
    const QVector<StatisticsRow> rows =
        statisticsRows(statistics_, settings_, gamesPerHour(settings_, frameInterval_), paused_);
    for (int i = 0; i < values_.size() && i < rows.size(); ++i) {
        const StatisticsRow& row = rows[i];
        if (values_[i]->text() != row.value || labels_[i]->text() != row.label) {
            labels_[i]->setText(row.label);
            values_[i]->setText(row.value);
            values_[i]->setAccessibleName(row.spoken());
        }
    }
    shownGames_ = statistics_.games();
    graph_->update();
    chart_->update();
    graph_->setAccessibleDescription(graph_->summary());
    chart_->setAccessibleDescription(chart_->summary());
}

void DataWindow::refreshIfChanged() {
    // A standing machine changes nothing; the charts are left alone.
    if (statistics_.games() != shownGames_) {
        refresh();
    }
}

bool DataWindow::saveGraph(const QString& path) const {
    return graph_->grab().save(path, "PNG");
}

void DataWindow::chooseAndSaveGraph() {
    const QString path =
        chooseSaveFile(this, QStringLiteral("画像を保存"), QStringLiteral("karamerio-slump.png"),
                       QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    if (!saveGraph(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 に保存できませんでした。").arg(path));
    }
}

void DataWindow::setRunSaving(bool possible) {
    saveRunButton_->setEnabled(possible);
}

void DataWindow::chooseAndSaveRun() {
    const QString path = chooseSaveFile(this, QStringLiteral("記録を保存"),
                                        QStringLiteral("karamerio.run"),
                                        QStringLiteral("カラメリオの記録 (*.run)"));
    if (!path.isEmpty()) {
        Q_EMIT saveRunRequested(path);
    }
}

bool DataWindow::exportCsv(const QString& path) const {
    return writeFileSafely(path, recordCsv(statistics_.slump())).ok();
}

void DataWindow::chooseAndExportCsv() {
    const QString path = chooseSaveFile(this, QStringLiteral("CSV に書き出す"),
                                        QStringLiteral("karamerio.csv"),
                                        QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (!exportCsv(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 に書き出せませんでした。").arg(path));
    }
}

void DataWindow::placeBeside(const QWidget& main) {
    const QScreen* screen = main.screen();
    if (screen == nullptr) {
        return;
    }
    // Before it is first shown the window has no frame: it is taken to be
    // the main window's.
    const QRect mainFrame = main.frameGeometry();
    const QMargins mainMargins(
        main.geometry().left() - mainFrame.left(), main.geometry().top() - mainFrame.top(),
        mainFrame.right() - main.geometry().right(), mainFrame.bottom() - main.geometry().bottom());
    const QMargins margins = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                    geometry().top() - frameGeometry().top(),
                                                    frameGeometry().right() - geometry().right(),
                                                    frameGeometry().bottom() - geometry().bottom())
                                         : mainMargins;
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect placed = karamerio::placeBeside(mainFrame, screen->availableGeometry(),
                                                kPreferredSize + frame, minimumSizeHint() + frame);
    resize(placed.size() - frame);
    move(placed.topLeft());
}

void DataWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    refresh();
    updateRefreshTimer();
}

void DataWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    updateRefreshTimer();
}

void DataWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (!isMinimized() && isVisible()) {
            refresh();
        }
        updateRefreshTimer();
    }
}

void DataWindow::updateRefreshTimer() {
    if (isVisible() && !isMinimized()) {
        refreshTimer_->start();
    } else {
        refreshTimer_->stop();
    }
}

} // namespace karamerio
