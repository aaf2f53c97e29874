#include "windows/data/data_window.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/statistics/run_statistics.h"
#include "windows/data/drought_chart.h"
#include "windows/data/slump_graph.h"
#include "windows/data/statistics_text.h"

namespace karamerio {

namespace {

const QString kPause = QStringLiteral("一時停止");
const QString kResume = QStringLiteral("再開");

// The pace is measured over at least this long, so one refresh's jitter does
// not show in it.
constexpr qint64 kPaceWindowMs = 2000;

} // namespace

DataWindow::DataWindow(const RunStatistics& statistics, const MachineSettings& settings,
                       QWidget* parent)
    : QMainWindow(parent), statistics_(statistics), settings_(settings) {
    setObjectName(QStringLiteral("DataWindow"));
    setWindowTitle(QStringLiteral("カラメリオのデータ"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    graph_ = new SlumpGraph(statistics_, central);
    chart_ = new DroughtChart(statistics_, settings_, central);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(graph_, 3);
    layout->addWidget(chart_, 2);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = new QLabel(central);
        lines_[i]->setObjectName(QStringLiteral("Statistics_%1").arg(i));
        lines_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(lines_[i]);
    }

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
    layout->addLayout(buttons);
    connect(pauseButton_, &QPushButton::clicked, this, &DataWindow::pauseToggled);
    connect(reset, &QPushButton::clicked, this, &DataWindow::resetRequested);
    connect(save, &QPushButton::clicked, this, &DataWindow::chooseAndSaveGraph);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
    refreshTimer_->setInterval(kRefreshMilliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, &DataWindow::refreshIfChanged);
    clock_.start();

    resize(720, 680);
    refresh();
}

DataWindow::~DataWindow() = default;

void DataWindow::setPaused(bool paused) {
    paused_ = paused;
    pauseButton_->setText(paused ? kResume : kPause);
    paceGames_ = -1; // the pace starts again after a pause
    gamesPerHour_ = -1;
    refresh();
}

QStringList DataWindow::statisticsTexts() const {
    QStringList texts;
    for (const QLabel* line : lines_) {
        texts << line->text();
    }
    return texts;
}

void DataWindow::updatePace() {
    const qint64 now = clock_.elapsed();
    const std::int64_t games = statistics_.games();
    if (paceGames_ < 0 || games < paceGames_) {
        paceGames_ = games; // a fresh run restarts the pace too
        paceStart_ = now;
        gamesPerHour_ = -1;
    } else if (now - paceStart_ >= kPaceWindowMs) {
        gamesPerHour_ =
            static_cast<double>(games - paceGames_) * 3.6e6 / static_cast<double>(now - paceStart_);
        paceGames_ = games;
        paceStart_ = now;
    }
}

void DataWindow::refresh() {
    updatePace();
    const QStringList texts = statisticsLines(statistics_, settings_, gamesPerHour_, paused_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const QString& text = texts.value(static_cast<qsizetype>(i));
        if (lines_[i]->text() != text) {
            lines_[i]->setText(text);
        }
    }
    shownGames_ = statistics_.games();
    graph_->update();
    chart_->update();
}

void DataWindow::refreshIfChanged() {
    // A standing machine changes nothing but the pace, which then reads
    // paused; the charts are left alone.
    if (statistics_.games() != shownGames_ || !paused_) {
        refresh();
    }
}

bool DataWindow::saveGraph(const QString& path) const {
    return graph_->grab().save(path, "PNG");
}

void DataWindow::chooseAndSaveGraph() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("画像を保存"),
                                                      QStringLiteral("karamerio-slump.png"),
                                                      QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    if (!saveGraph(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 に保存できませんでした。").arg(path));
    }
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
