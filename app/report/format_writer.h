#pragma once

#include <memory>
#include <ostream>

#include "app/report/figure.h"

namespace karamerio {

enum class ReportFormat { Text, Json, Csv };

// Writes a report's figures in one format: the head, then each run as it is
// reported, then the end. A writer lays figures out; it never decides which
// figures there are.
class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    virtual void head(const ReportHead& head) = 0;
    virtual void run(const RunRecord& run) = 0;
    virtual void end(const ReportEnd& end) = 0;
};

// The writer of a format, writing to `out`.
std::unique_ptr<FormatWriter> formatWriter(ReportFormat format, std::ostream& out);

} // namespace karamerio
