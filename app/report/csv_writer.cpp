/*
 * Flattens the figure tree into comma-separated lines. Both head and run go through eachColumn, so
 * names and values line up as long as runShape and the run's figures hold the same keys in the
 * same order. lead, when used, comes before the head and runs of its section, as both print what
 * it stored.
 */
#include "app/report/csv_writer.h"

namespace karamerio {

namespace {

// The figures CSV takes, a block's in its place, each with its column's name.
template <typename Visit>
void eachColumn(const std::vector<Figure>& figures, const std::string& prefix, Visit visit) {
    for (const Figure& figure : figures) {
        if (figure.key.empty() || figure.isRows()) {
            continue;
        }
        if (figure.isBlock()) {
            // The key joins the prefix: "mean" in block "balance" becomes "balance_mean".
            eachColumn(figure.figures, prefix + figure.key + '_', visit);
        } else {
            visit(prefix + figure.key, figure);
        }
    }
}

std::string cell(const Figure& figure) {
    if (const auto* number = std::get_if<Number>(&figure.value)) {
        return number->text;
    }
    if (const auto* text = std::get_if<std::string>(&figure.value)) {
        return *text;
    }
    if (const auto* yes = std::get_if<bool>(&figure.value)) {
        return *yes ? "1" : "0";
    }
    if (std::holds_alternative<Missing>(figure.value)) {
        return "";
    }
    // A list of lines in one quoted cell: the lines hold spaces and
    // brackets, never a quote or ';'.
    std::string joined = "\"";
    // Only a list can be left here, because eachColumn passes on neither blocks nor rows; std::get
    // would throw on those. Lines a and b give "a;b" in quotes.
    const auto& lines = std::get<std::vector<std::string>>(figure.value);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        joined += (i > 0 ? ";" : "") + lines[i];
    }
    return joined + '"';
}

} // namespace

void CsvWriter::lead(std::string name, std::string value) {
    leadName_ = std::move(name);
    leadValue_ = std::move(value);
}

void CsvWriter::head(const ReportHead& head) {
    if (headerWritten_) {
        return;
    }
    headerWritten_ = true;
    bool first = leadName_.empty();
    out_ << leadName_;
    eachColumn(head.runShape, "", [&](const std::string& name, const Figure&) {
        out_ << (first ? "" : ",") << name;
        first = false;
    });
    out_ << '\n';
}

void CsvWriter::run(const RunRecord& run) {
    // Tests the name, not the value, so that an empty lead value still takes up its column.
    bool first = leadName_.empty();
    out_ << leadValue_;
    eachColumn(run.figures, "", [&](const std::string&, const Figure& figure) {
        out_ << (first ? "" : ",") << cell(figure);
        first = false;
    });
    out_ << '\n';
}

} // namespace karamerio
