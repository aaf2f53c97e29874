#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <array>
#include <cstdint>

#include "windows/data/statistics_text.h"

class QLabel;
class QPushButton;
class QTimer;

namespace karamerio {

class DroughtChart;
class RunStatistics;
class SlumpGraph;
struct MachineSettings;

// "カラメリオのデータ": the slump graph, the droughts against the odds and
// the statistics of the run, with pause, reset and saving the graph. It is
// not modal; the machine plays on while it is open. A main window of its
// own, so that a screen reader meets it as a window (frame) of the program.
//
// It reads the run's record and the settings in force and never changes
// them: pause and reset are asked of the machine's owner by signal, which
// answers with setPaused() and refresh(). While it is hidden or minimised it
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
    // Reads the record again and repaints the charts now.
    void refresh();
    // The slump graph as a PNG file; false when it could not be written.
    bool saveGraph(const QString& path) const;

    SlumpGraph* slumpGraph() const { return graph_; }
    DroughtChart* droughtChart() const { return chart_; }
    QStringList statisticsTexts() const;

Q_SIGNALS:
    void pauseToggled();
    void resetRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateRefreshTimer();
    void refreshIfChanged();
    void chooseAndSaveGraph();
    // Counts the games played since the pace was last measured, and measures
    // it again once its window has passed.
    void updatePace();

    const RunStatistics& statistics_;
    const MachineSettings& settings_;
    SlumpGraph* graph_ = nullptr;
    DroughtChart* chart_ = nullptr;
    std::array<QLabel*, kStatisticsLineCount> lines_{};
    QPushButton* pauseButton_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    bool paused_ = false;

    // The pace: games counted against a monotonic clock, over the last few
    // seconds of refreshes.
    QElapsedTimer clock_;
    std::int64_t paceGames_ = -1;
    qint64 paceStart_ = 0;
    double gamesPerHour_ = -1; // negative until measured
    std::int64_t shownGames_ = -1;
};

} // namespace karamerio
