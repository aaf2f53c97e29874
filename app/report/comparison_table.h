#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/report/figure.h"

namespace karamerio {

// Lays out sections of a report side by side for people: a column a
// section under its name, a row a captioned figure, under the headings of
// the blocks. A figure that only some sections have is blank in the others.
class ComparisonTable {
public:
    void addColumn(std::string name, const std::vector<Figure>& figures);
    void write(std::ostream& out) const;

private:
    struct Row {
        std::string id; // the figure's place: its block's position and its caption
        std::string caption;
        bool heading = false;
        std::vector<std::string> cells;
    };
    void addRow(const std::string& id, const Figure& figure, bool heading);

    std::vector<std::string> names_;
    std::vector<Row> rows_;
};

} // namespace karamerio
