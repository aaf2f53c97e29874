#pragma once

#include <QMainWindow>
#include <QVector>

#include <cstdint>
#include <memory>

#include "core/statistics/run_plan.h"
#include "windows/data/data_layout.h" // FigureColumns

class QLabel;
class QPushButton;
class QTimer;

namespace karamerio {

class BesidePlacement;
class DroughtChart;
class PlanEditor;
class SessionOutlook;
class DroughtChainCache;
class RunStatistics;
class SlumpGraph;
struct MachineSettings;
struct StatisticsRow;

// "カラメリオのデータ": the slump graph, the droughts against the odds and
// the statistics of the run, the planner (a budget, a target and the time
// left, with what they foresee), with pause, reset and saving the graph. It is
// not modal; the machine plays on while it is open. A main window of its
// own, so that a screen reader meets it as a window (frame) of the program.
//
// It reads the run's record and the settings in force and never changes
// them: pause and reset are asked of the machine's owner by signal, which
// answers with setPaused() and refresh(); the main window's keys (Pause, F1,
// Ctrl+Q) work here as its owner offers them (WindowCommands). While it is hidden or minimised it
// does no work at all; while shown it redraws at most ten times a second.
class DataWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kRefreshMilliseconds = 100;

    DataWindow(const RunStatistics& statistics, const MachineSettings& settings,
               QWidget* parent = nullptr);
    ~DataWindow() override;

    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // The frame interval the machine plays at, for its pace.
    void setFrameInterval(int milliseconds);
    // Reads the record again and repaints the charts now.
    void refresh();
    // The slump graph as a PNG file; false when it could not be written.
    bool saveGraph(const QString& path) const;
    // The balance record as CSV, one row a bucket; false when it could not
    // be written.
    bool exportCsv(const QString& path) const;
    // Whether 記録を保存 is offered: only a run of the program's own
    // generator can be kept.
    void setRunSaving(bool possible);
    // Moves and sizes the window beside `main` on its screen, in the layout
    // that fits there (see BesidePlacement).
    void placeBeside(const QWidget& main);

    SlumpGraph* slumpGraph() const { return graph_; }
    DroughtChart* droughtChart() const { return chart_; }
    // The statistics as a screen reader reads them, "label: value".
    QStringList statisticsTexts() const;
    // What the plan foresees, read likewise.
    QStringList planTexts() const;

    // The plan the planner shows; setPlan() shows one without announcing it.
    RunPlan plan() const;
    void setPlan(const RunPlan& plan);
    PlanEditor* planner() const { return planner_; }

Q_SIGNALS:
    void pauseToggled();
    void resetRequested();
    // 記録を保存 chose where the run goes; the machine's owner writes it.
    void saveRunRequested(const QString& path);
    // The user changed the plan in the planner.
    void planEdited(const RunPlan& plan);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FigureColumns createFigures(const QString& name, qsizetype count);
    static void showRows(const QVector<StatisticsRow>& rows, const FigureColumns& figures);
    QVector<StatisticsRow> planRowsNow();
    void updateRefreshTimer();
    void refreshIfChanged();
    void chooseAndSaveGraph();
    void chooseAndSaveRun();
    void chooseAndExportCsv();

    const RunStatistics& statistics_;
    const MachineSettings& settings_;
    SlumpGraph* graph_ = nullptr;
    DroughtChart* chart_ = nullptr;
    PlanEditor* planner_ = nullptr;
    SessionOutlook* outlook_ = nullptr;
    FigureColumns figures_;  // the statistics
    FigureColumns foreseen_; // what the plan foresees
    // The drought chance's chain through the finished stretches, so that a
    // refresh of a long run of many stretches plays only the latest.
    std::unique_ptr<DroughtChainCache> droughtCache_;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* saveRunButton_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    std::unique_ptr<DataLayout> layout_;
    BesidePlacement* placement_ = nullptr;
    bool paused_ = false;
    int frameInterval_ = 1;
    std::int64_t shownGames_ = -1;
};

} // namespace karamerio
