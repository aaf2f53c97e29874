#pragma once

#include <memory>
#include <optional>
#include <ostream>

#include "app/report/format_writer.h"
#include "app/report/spool.h"
#include "app/report/text_layout.h"

namespace karamerio {

// What the text says under a report whose runs were cut short.
inline constexpr const char* kPartialNote = "中断: 途中までの結果です";

// Writes the report for people, under the captions the window gives its
// figures: for one run a column of values, then its history; for several a
// table of one row a run, then the end's blocks and each run's history.
class TextWriter final : public FormatWriter {
public:
    explicit TextWriter(std::ostream& out) : out_(out) {}
    void head(const ReportHead& head) override;
    void run(const RunRecord& run) override;
    void end(const ReportEnd& end) override;

private:
    void write(const Figure& figure);
    void writeRows(const Figure& rows);
    void keepHistory(const RunRecord& run, const Figure& history);

    std::ostream& out_;
    bool severalRuns_ = false;
    std::optional<ReportTable> table_; // of several runs, written at the end
    std::unique_ptr<Spool> histories_; // of several runs, meanwhile
};

} // namespace karamerio
