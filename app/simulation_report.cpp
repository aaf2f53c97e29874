/*
 * Puts the parts of a report in order: the figures object turns runs into records and a format's
 * writer prints them. A single report is its head, its runs and its end. Side by side, each
 * combination goes through beginSection, add for its runs and finishSection, with one finish after
 * the last. Json and csv write as they go, while text gathers a column per section and prints the
 * table in finish.
 */
#include "app/simulation_report.h"

#include "app/report/text_writer.h"

namespace karamerio {

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format,
                           const SimulationRequest& request,
                           const std::optional<ReportStart>& start)
    : out_(out), figures_(request, start), writer_(formatWriter(format, out)) {}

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

SideBySideWriter::SideBySideWriter(std::ostream& out, ReportFormat format)
    : out_(out), format_(format) {
    // One csv writer serves all sections. writer_ owns it and csv_ only points at it, so writer_
    // must not be replaced in this format.
    if (format_ == ReportFormat::Csv) {
        auto csv = std::make_unique<CsvWriter>(out_);
        csv_ = csv.get();
        writer_ = std::move(csv);
    }
}

void SideBySideWriter::beginSection(const SimulationRequest& request) {
    // Stored first, because the figures are built on this member, not on the caller's argument.
    request_ = request;
    figures_.emplace(request_);
    figures_->stopWhen(stop_);
    const ReportHead head = figures_->head();
    switch (format_) {
    case ReportFormat::Json:
        // Two sections give "[", the first report, ",", the second report, and finish adds "]".
        out_ << (sections_ == 0 ? "[" : ",");
        writer_ = formatWriter(format_, out_);
        writer_->head(head);
        break;
    case ReportFormat::Csv:
        csv_->lead("setting", figures_->settingsName());
        writer_->head(head);
        break;
    case ReportFormat::Text:
        column_ = head.figures;
        break;
    }
    ++sections_;
}

bool SideBySideWriter::add(const RunResult& run) {
    RunRecord record = figures_->run(run);
    stopped_ = stopped_ || record.partial;
    if (format_ != ReportFormat::Text) {
        writer_->run(record);
    } else if (request_.runs == 1) {
        // With several runs the column takes no single run's figures, only those finishSection
        // appends.
        column_.insert(column_.end(), record.figures.begin(), record.figures.end());
    }
    return out_.good();
}

void SideBySideWriter::finishSection() {
    ReportEnd end = figures_->end();
    stopped_ = stopped_ || end.stopped;
    if (format_ == ReportFormat::Text) {
        column_.insert(column_.end(), end.figures.begin(), end.figures.end());
        table_.addColumn(figures_->settingsName(), column_);
    } else {
        writer_->end(end);
    }
}

void SideBySideWriter::finish() {
    if (format_ == ReportFormat::Json) {
        // With no section played the bracket is still unopened, so the output is "[]".
        out_ << (sections_ == 0 ? "[" : "") << "]\n";
    } else if (format_ == ReportFormat::Text) {
        table_.write(out_);
        if (stopped_) {
            out_ << '\n' << kPartialNote << '\n';
        }
    }
}

void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results, const std::optional<ReportStart>& start) {
    ReportWriter writer(out, format, request, start);
    for (const RunResult& run : results) {
        writer.add(run);
    }
    // Empty results still get a head and an end, since finish calls begin.
    writer.finish();
}

} // namespace karamerio
