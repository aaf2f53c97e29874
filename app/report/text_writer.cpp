#include "app/report/text_writer.h"

namespace karamerio {

namespace {

// The figures a table of runs has a column for: captioned single values.
bool inTable(const Figure& figure) {
    return !figure.caption.empty() && !figure.isBlock() && !figure.isList() && !figure.isRows();
}

} // namespace

void TextWriter::head(const ReportHead& head) {
    severalRuns_ = head.runs > 1;
    for (const Figure& figure : head.figures) {
        write(figure);
    }
    out_ << '\n';
    if (severalRuns_) {
        std::vector<std::string> captions;
        for (const Figure& figure : head.runShape) {
            if (inTable(figure)) {
                captions.push_back(figure.caption);
            }
        }
        table_.emplace(std::move(captions));
    }
}

void TextWriter::run(const RunRecord& run) {
    if (!severalRuns_) {
        for (const Figure& figure : run.figures) {
            write(figure);
        }
        return;
    }
    std::vector<std::string> cells;
    for (const Figure& figure : run.figures) {
        if (inTable(figure)) {
            cells.push_back(figure.shown);
        } else if (figure.isList() && !figure.caption.empty()) {
            keepHistory(run, figure);
        }
    }
    table_->add(std::move(cells), run.partial);
}

void TextWriter::end(const ReportEnd& end) {
    if (table_) {
        table_->write(out_);
    }
    for (const Figure& figure : end.figures) {
        write(figure);
    }
    if (histories_) {
        histories_->copyTo(out_);
    }
    if (end.stopped) {
        out_ << '\n' << kPartialNote << (severalRuns_ ? "（* の回）" : "") << '\n';
    }
}

// A captioned value on its line; a block under its heading (a block without
// one, its lines alone); a list under its caption, a line each.
void TextWriter::write(const Figure& figure) {
    if (figure.isBlock()) {
        if (!figure.caption.empty()) {
            out_ << '\n' << figure.caption << '\n';
        }
        for (const Figure& inner : figure.figures) {
            write(inner);
        }
    } else if (figure.caption.empty()) {
        return;
    } else if (figure.isRows()) {
        writeRows(figure);
    } else if (const auto* lines = std::get_if<std::vector<std::string>>(&figure.value)) {
        out_ << '\n' << figure.caption << '\n';
        for (const std::string& line : *lines) {
            out_ << line << '\n';
        }
    } else {
        writeCaptionLine(out_, figure.caption, figure.shown);
    }
}

// Rows under their caption as a table, each column under its figures'
// caption.
void TextWriter::writeRows(const Figure& rows) {
    out_ << '\n' << rows.caption << '\n';
    if (rows.figures.empty()) {
        return;
    }
    std::vector<std::string> captions;
    for (const Figure& column : rows.figures.front().figures) {
        captions.push_back(column.caption);
    }
    ReportTable table(std::move(captions));
    for (const Figure& row : rows.figures) {
        std::vector<std::string> cells;
        for (const Figure& cell : row.figures) {
            cells.push_back(cell.shown);
        }
        table.add(std::move(cells), false);
    }
    table.write(out_);
}

// A run's history waits for the table: under its caption and the run's
// name (its first figure, the seed).
void TextWriter::keepHistory(const RunRecord& run, const Figure& history) {
    if (!histories_) {
        histories_ = std::make_unique<Spool>();
    }
    const Figure& name = run.figures.front();
    std::string lines = '\n' + history.caption + "（" + name.caption + ' ' + name.shown + "）\n";
    for (const std::string& line : std::get<std::vector<std::string>>(history.value)) {
        lines += line;
        lines += '\n';
    }
    histories_->append(lines);
}

} // namespace karamerio
