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
    void head(const ReportHead& head) override;
    void run(const RunRecord& run) override;
    void end(const ReportEnd&) override {}

private:
    std::ostream& out_;
};

} // namespace karamerio
