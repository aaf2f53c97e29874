/*
 * Picks the writer for a format; the caller owns it, but `out` must outlive it.
 */
#include "app/report/format_writer.h"

#include "app/report/csv_writer.h"
#include "app/report/json_writer.h"
#include "app/report/text_writer.h"

namespace karamerio {

std::unique_ptr<FormatWriter> formatWriter(ReportFormat format, std::ostream& out) {
    switch (format) {
    case ReportFormat::Json:
        return std::make_unique<JsonWriter>(out);
    case ReportFormat::Csv:
        return std::make_unique<CsvWriter>(out);
    // Leaves the switch for the shared return below, so every path yields a writer.
    case ReportFormat::Text:
        break;
    }
    return std::make_unique<TextWriter>(out);
}

} // namespace karamerio
