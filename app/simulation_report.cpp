#include "app/simulation_report.h"

namespace karamerio {

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                           const RunStatistics* record)
    : out_(out), figures_(request, record), writer_(formatWriter(format, out)) {}

// Written with the first run (or at the end, when none was played), so that
// a progress line on the terminal comes before the report, not inside it.
void ReportWriter::begin() {
    if (!begun_) {
        begun_ = true;
        writer_->head(figures_.head());
    }
}

bool ReportWriter::add(const RunResult& run) {
    begin();
    writer_->run(figures_.run(run));
    return out_.good();
}

void ReportWriter::finish() {
    begin();
    writer_->end(figures_.end());
}

void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results, const RunStatistics* record) {
    ReportWriter writer(out, format, request, record);
    for (const RunResult& run : results) {
        writer.add(run);
    }
    writer.finish();
}

} // namespace karamerio
