#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/report/format_writer.h"

namespace karamerio {

// Writes the report as CSV: a header line naming a run's figures (a block's
// as block_figure), then one line a run. The head's and the end's figures
// are not in it: a line is a run.
class CsvWriter final : public FormatWriter {
public:
    explicit CsvWriter(std::ostream& out) : out_(out) {}
    // Sections of one table: a first column `name` whose value on the lines
    // that follow is `value`; the header is written for the first section only.
    void lead(std::string name, std::string value);
    void head(const ReportHead& head) override;
    void run(const RunRecord& run) override;
    void end(const ReportEnd&) override {}

private:
    std::ostream& out_;
    std::string leadName_;
    std::string leadValue_;
    bool headerWritten_ = false;
};

} // namespace karamerio
