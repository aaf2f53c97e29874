#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/report/comparison_table.h"
#include "app/report/csv_writer.h"
#include "app/report/format_writer.h"
#include "app/report/report_figures.h"
#include "core/simulation/simulation.h"

namespace karamerio {

// Writes the results of a simulation as its runs are reported, in run order:
// - text: the settings, then per run the counters under the captions the
//   window gives them (one column of values for one run, a table of one row
//   a run for several), then the spread of the balance over the runs;
// - json: one object with the settings, the runs and the spread;
// - csv: a header line and one line per run.
// A run's history lines are written as the run is reported (the text table
// of several runs, whose columns fit all its values, and the spread come at
// the end), so the report holds no more than the small counters of each run.
// Runs stopped before their last game are marked partial in every format;
// the spread is that of the runs played to their end, and when fewer runs
// than asked for were played, the report says how many.
//
// Each run's expected block is what the laws of its jackpot count and its
// droughts say: played at the request's settings, or, given the `record` of
// one run kept whole, at every stretch of settings since that run started.
//
// Its job is the order of the report's parts; ReportFigures says what they
// hold and the format's writer lays them out.
class ReportWriter {
public:
    ReportWriter(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::optional<ReportStart>& start = std::nullopt);

    // A stop signal's flag, which gives up the figures that take long.
    void stopWhen(const std::atomic<bool>* stop) { figures_.stopWhen(stop); }
    // The next run. Returns whether the output still takes what is written.
    bool add(const RunResult& run);
    // After the last run: what comes after the runs.
    void finish();

private:
    void begin();

    std::ostream& out_;
    ReportFigures figures_;
    std::unique_ptr<FormatWriter> writer_;
    bool begun_ = false;
};

// Writes the report of settings played side by side, a section a
// combination in the order played, each with its own runs, expectations and
// player's figures:
// - text: one table, a column a combination, a row a figure of the settings,
//   of the one run (or, for several, of what the runs add up to);
// - json: an array of the reports each combination alone would give;
// - csv: one header, then the lines of every combination, each led by its
//   settings in a `setting` column.
class SideBySideWriter {
public:
    SideBySideWriter(std::ostream& out, ReportFormat format);
    // A stop signal's flag, as ReportWriter takes it.
    void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }

    void beginSection(const SimulationRequest& request);
    // The section's next run. Returns whether the output still takes what is written.
    bool add(const RunResult& run);
    void finishSection();
    // After the last section.
    void finish();

private:
    std::ostream& out_;
    ReportFormat format_;
    SimulationRequest request_; // the section's, which its figures read
    std::optional<ReportFigures> figures_;
    std::unique_ptr<FormatWriter> writer_;
    CsvWriter* csv_ = nullptr; // writer_, in csv
    ComparisonTable table_;
    std::vector<Figure> column_; // the text's for the section
    int sections_ = 0;
    bool stopped_ = false;
    const std::atomic<bool>* stop_ = nullptr;
};

// The whole report of runs already played.
void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results,
                 const std::optional<ReportStart>& start = std::nullopt);

} // namespace karamerio
