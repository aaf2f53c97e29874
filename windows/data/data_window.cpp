/*
 * Builds the data window's parts and keeps them in step with the run's record, which it reads by
 * reference and does not change. refresh() is the centre: it turns the record, the settings, the
 * pace and the plan into rows, writes them into labels and repaints both charts. The timer leads
 * there when the game count has moved, and so do the show and restore events and the setters. The
 * planner holds the plan, and its edits pass to the graph's lines, the rows and then the owner.
 * Pause, reset and keeping a run leave as signals, while the picture and the CSV are written from
 * here.
 */
#include "windows/data/data_window.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/saving/record_csv.h"
#include "core/statistics/drought_law.h"
#include "core/statistics/run_statistics.h"
#include "files/run_file_io.h"
#include "windows/common/explanations.h"
#include "windows/common/file_dialog.h"
#include "windows/common/fonts.h"
#include "windows/data/drought_chart.h"
#include "windows/data/plan_editor.h"
#include "windows/data/session_outlook.h"
#include "windows/data/slump_graph.h"
#include "windows/data/statistics_text.h"
#include "windows/data/beside_placement.h"
#include "windows/data/data_layout.h"

namespace karamerio {

namespace {

const QString kPause = QStringLiteral("一時停止");
const QString kResume = QStringLiteral("再開");

} // namespace

// Both references are kept, not copied, so the record and the settings must outlive the window.
// The parts come first, then the layout that places them, then the placement that works on that
// layout. The timer is set up but not started; showEvent() sees to that.
DataWindow::DataWindow(const RunStatistics& statistics, const MachineSettings& settings,
                       QWidget* parent)
    : QMainWindow(parent), statistics_(statistics), settings_(settings),
      droughtCache_(std::make_unique<DroughtChainCache>()) {
    setObjectName(QStringLiteral("DataWindow"));
    setWindowTitle(QStringLiteral("カラメリオのデータ"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    // One face for kana and digits alike.
    setFont(regularFont(kGothic, 9));

    graph_ = new SlumpGraph(statistics_, this);
    chart_ = new DroughtChart(statistics_, settings_, this);
    planner_ = new PlanEditor(this);
    outlook_ = new SessionOutlook(this);
    // The rows are built here just to be counted, so the pace of 0 and the unpaused state never
    // reach the screen. The number of label pairs is fixed from now on.
    figures_ = createFigures(QStringLiteral("Statistics"),
                             statisticsRows(statistics_, settings_, 0, false).size());
    foreseen_ = createFigures(QStringLiteral("Plan"),
                              planRows(RunPlan{}, std::nullopt, std::nullopt).size());
    pauseButton_ = new QPushButton(kPause, this);
    pauseButton_->setObjectName(QStringLiteral("PauseButton"));
    auto* reset = new QPushButton(QStringLiteral("リセット"), this);
    reset->setObjectName(QStringLiteral("ResetButton"));
    auto* save = new QPushButton(QStringLiteral("画像を保存"), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    saveRunButton_ = new QPushButton(QStringLiteral("記録を保存…"), this);
    saveRunButton_->setObjectName(QStringLiteral("SaveRunButton"));
    auto* exportCsv = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
    exportCsv->setObjectName(QStringLiteral("ExportCsvButton"));
    // The order counts: a single row has its gap before the third button, so pause and reset stand
    // on the left and the three that save stand on the right.
    layout_ = std::make_unique<DataLayout>(
        *this, graph_, chart_, planner_, foreseen_, figures_,
        QVector<QPushButton*>{pauseButton_, reset, save, saveRunButton_, exportCsv});
    placement_ = new BesidePlacement(*this, *layout_);
    connect(saveRunButton_, &QPushButton::clicked, this, &DataWindow::chooseAndSaveRun);
    connect(exportCsv, &QPushButton::clicked, this, &DataWindow::chooseAndExportCsv);
    connect(pauseButton_, &QPushButton::clicked, this, &DataWindow::pauseToggled);
    connect(reset, &QPushButton::clicked, this, &DataWindow::resetRequested);
    connect(save, &QPushButton::clicked, this, &DataWindow::chooseAndSaveGraph);
    // The owner hears of the edit last, when the window already shows it. If it answers with
    // setPlan() of the same plan, that call returns at once, so the two do not echo each other.
    connect(planner_, &PlanEditor::edited, this, [this](const RunPlan& plan) {
        graph_->setLines(plan.budget, plan.target);
        refresh();
        Q_EMIT planEdited(plan);
    });
    // Only the plan's rows change with an answer: the charts are left alone.
    connect(outlook_, &SessionOutlook::ready, this, [this] { showRows(planRowsNow(), foreseen_); });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("RefreshTimer"));
    refreshTimer_->setInterval(kRefreshMilliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, &DataWindow::refreshIfChanged);

    // Fills the empty labels, whose captions explainFigures() needs below.
    refresh();
    layout_->arrange(false);
    resize(layout_->preferredSize());
    // Once the captions are set: the statistics are found by them.
    explainFigures(*this);
    offerWhatsThis(*this);
    refresh(); // the details after the explanations
}

// Defined here and not in the header, where DroughtChainCache is just declared: a unique_ptr needs
// the complete type to delete it.
DataWindow::~DataWindow() = default;

// Each value's accessible name is "label: value", so a screen reader reads
// the pair; the layout places them.
FigureColumns DataWindow::createFigures(const QString& name, qsizetype count) {
    // Label i and value i belong to row i, and their object names end in the same number, as in
    // StatisticsLabel_0 and Statistics_0. The texts stay empty until showRows() runs.
    FigureColumns figures;
    for (qsizetype i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("%1Label_%2").arg(name).arg(i));
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setBuddy(value);
        figures.labels << label;
        figures.values << value;
    }
    return figures;
}

// Rows and labels are matched by index, and the shorter list ends the loop. A pair is written just
// where its text differs from the row's, so figures that stand still cost no repaint at each
// refresh.
void DataWindow::showRows(const QVector<StatisticsRow>& rows, const FigureColumns& figures) {
    for (qsizetype i = 0; i < figures.values.size() && i < rows.size(); ++i) {
        const StatisticsRow& row = rows[i];
        QLabel* value = figures.values[i];
        if (value->text() != row.value || figures.labels[i]->text() != row.label) {
            figures.labels[i]->setText(row.label);
            value->setText(row.value);
            value->setAccessibleName(row.spoken());
        }
        // A value with a detail (the stretches) gives it after what the
        // figure means.
        if (row.detail.isEmpty()) {
            continue;
        }
        // The tip is compared apart from the text, since a detail can change while its value
        // stays. It also lets the constructor's second refresh() set the details although the
        // texts already match.
        const QString tip = explanationTip(row.label) + QStringLiteral("\n\n") + row.detail;
        if (value->toolTip() != tip) {
            value->setToolTip(tip);
            value->setAccessibleDescription(explanationOf(row.label) + QLatin1Char('\n') +
                                            row.detail);
        }
    }
}

// A click on the button merely emits pauseToggled(); the caption turns here, once the owner has
// answered. The rows are told of the pause too, hence the refresh.
void DataWindow::setPaused(bool paused) {
    paused_ = paused;
    pauseButton_->setText(paused ? kResume : kPause);
    refresh();
}

// The interval sets the games per hour, which both the statistics and the plan's session are
// reckoned from.
void DataWindow::setFrameInterval(int milliseconds) {
    frameInterval_ = milliseconds;
    refresh();
}

namespace {

QStringList spokenTexts(const FigureColumns& figures) {
    QStringList texts;
    for (const QLabel* value : figures.values) {
        // The names are those showRows() set, so the texts are as fresh as the last refresh.
        texts << value->accessibleName();
    }
    return texts;
}

} // namespace

QStringList DataWindow::statisticsTexts() const {
    return spokenTexts(figures_);
}

QStringList DataWindow::planTexts() const {
    return spokenTexts(foreseen_);
}

RunPlan DataWindow::plan() const {
    // The planner holds the one copy of the plan; the window keeps none that could differ from it.
    return planner_->plan();
}

void DataWindow::setPlan(const RunPlan& plan) {
    // The user's own edit coming back: the inputs are left as they are.
    if (plan == planner_->plan()) {
        return;
    }
    planner_->setPlan(plan);
    // The same two steps as after an edit in the planner, so the graph's lines and the rows follow
    // the plan whichever way it came.
    graph_->setLines(plan.budget, plan.target);
    refresh();
}

// The plan's rows from where the run stands now: the law is asked of the
// outlook's worker, and pending until it answers for this very standing.
QVector<StatisticsRow> DataWindow::planRowsNow() {
    const RunPlan plan = planner_->plan();
    const SessionPlan session = sessionOf(plan, gamesPerHour(settings_, frameInterval_));
    const RunStanding standing{statistics_.ballsHeld(), settings_};
    // Three cases: a plan without a line is neither checked nor asked about, one with a fault
    // shows the fault and asks nothing, and a sound one goes to the outlook. Its answer comes back
    // through ready(), which runs this method again.
    const std::optional<PlanFault> fault =
        plan.hasLine() ? planFault(standing, session) : std::nullopt;
    if (plan.hasLine() && !fault) {
        outlook_->request(standing, session);
    }
    return planRows(plan, fault, outlook_->law());
}

void DataWindow::refresh() {
    showRows(statisticsRows(statistics_, settings_, gamesPerHour(settings_, frameInterval_),
                            paused_, droughtCache_.get()),
             figures_);
    showRows(planRowsNow(), foreseen_);
    // Remembered for refreshIfChanged(). It starts at -1, which no count of games equals.
    shownGames_ = statistics_.games();
    graph_->update();
    chart_->update();
    graph_->setAccessibleDescription(graph_->summary());
    chart_->setAccessibleDescription(chart_->summary());
}

// Runs at each tick of the timer. The test is for a different count, not a greater one, so a run
// set back from 1,200 games to 0 is redrawn as well.
void DataWindow::refreshIfChanged() {
    // A standing machine changes nothing; the charts are left alone.
    if (statistics_.games() != shownGames_) {
        refresh();
    }
}

bool DataWindow::saveGraph(const QString& path) const {
    // Takes the graph at its present size on screen. The format is PNG whatever the ending of the
    // path.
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
    // The window does not write this file itself, so there is no failure to report here, unlike
    // with the picture and the CSV.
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
    placement_->place(main);
}

// The figures may be old, as the timer rests while the window is hidden, so they are read again
// before it starts.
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
    // Minimising and restoring change the window's state and need not come with a show or hide
    // event. On restoring, the record is read at once instead of at the next tick.
    if (event->type() == QEvent::WindowStateChange) {
        if (!isMinimized() && isVisible()) {
            refresh();
        }
        updateRefreshTimer();
    }
}

// The one place that starts or stops the timer, judged from the window's state and not from the
// event, so it may be called at any time and repeatedly.
void DataWindow::updateRefreshTimer() {
    if (isVisible() && !isMinimized()) {
        refreshTimer_->start();
    } else {
        refreshTimer_->stop();
    }
}

} // namespace karamerio
