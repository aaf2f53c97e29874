#pragma once

#include <ostream>

#include "app/report/format_writer.h"

namespace karamerio {

// Writes the report as one JSON object: the head's figures, "runs" (an
// object a run), then the end's figures.
class JsonWriter final : public FormatWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    void head(const ReportHead& head) override;
    void run(const RunRecord& run) override;
    void end(const ReportEnd& end) override;

private:
    void members(const std::vector<Figure>& figures, bool first);
    void value(const Figure& figure);

    std::ostream& out_;
    bool firstRun_ = true;
};

} // namespace karamerio
