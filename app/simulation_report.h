#pragma once

#include <memory>
#include <ostream>
#include <vector>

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
                 const RunStatistics* record = nullptr);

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

// The whole report of runs already played.
void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results, const RunStatistics* record = nullptr);

} // namespace karamerio
