#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace karamerio {

// The width a terminal gives UTF-8 text: one column for ASCII, two for the
// full-width characters the captions are written in.
std::size_t displayWidth(std::string_view text);

// A caption and its value on one line, the values in one column.
void writeCaptionLine(std::ostream& out, std::string_view caption, std::string_view value);

// The text report's table of runs: a column a figure, right-aligned, each
// as wide as its caption or its widest value; a marked row ends in " *".
class ReportTable {
public:
    explicit ReportTable(std::vector<std::string> captions);
    void add(std::vector<std::string> cells, bool marked);
    void write(std::ostream& out) const;

private:
    struct Row {
        std::vector<std::string> cells;
        bool marked = false;
    };
    void writeCells(std::ostream& out, const std::vector<std::string>& cells) const;

    std::vector<std::string> captions_;
    std::vector<std::size_t> widths_;
    std::vector<Row> rows_;
};

} // namespace karamerio
