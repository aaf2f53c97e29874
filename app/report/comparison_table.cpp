/*
 * Merges the figure trees of several sections into one list of rows, then prints them as an
 * aligned table. addColumn opens a column and walks the section's tree, and addRow finds or makes
 * a row by an id built from block number and caption. write belongs after the last addColumn,
 * since the widths depend on the cells of all sections.
 */
#include "app/report/comparison_table.h"

#include <algorithm>

#include "app/report/text_layout.h"

namespace karamerio {

void ComparisonTable::addRow(const std::string& id, const Figure& figure, bool heading) {
    // The newest name is the column being filled, so addColumn must push it before any row is
    // added.
    const std::size_t column = names_.size() - 1;
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == id; });
    if (row == rows_.end()) {
        rows_.push_back({id, figure.caption, heading, {}});
        row = rows_.end() - 1;
    } else if (heading && row->caption != figure.caption) {
        // A heading that names what differs between the sections ("（1107
        // ゲーム）") keeps what they share; the rows show the rest.
        row->caption = row->caption.substr(0, row->caption.find("（"));
    }
    // Pads for sections that lacked this row: one first met in the third section gets three cells,
    // the first two blank.
    row->cells.resize(names_.size());
    row->cells[column] = heading ? "" : figure.shown;
}

// The blocks by their place in the section (their headings may name counts
// that differ between sections), the figures in them by caption.
void ComparisonTable::addColumn(std::string name, const std::vector<Figure>& figures) {
    names_.push_back(std::move(name));
    int block = 0;
    const auto add = [&](const auto& self, const std::vector<Figure>& some,
                         const std::string& place) -> void {
        for (const Figure& figure : some) {
            if (figure.isBlock()) {
                // A block without a caption still takes a number, so later blocks keep their
                // place. Numbers start at 1, leaving "0" for figures outside any block.
                const std::string inner = std::to_string(++block);
                if (!figure.caption.empty()) {
                    addRow(inner, figure, true);
                }
                self(self, figure.figures, inner);
            } else if (!figure.caption.empty() && !figure.isList()) {
                addRow(place + '/' + figure.caption, figure, false);
            }
        }
    };
    add(add, figures, "0");
}

void ComparisonTable::write(std::ostream& out) const {
    std::size_t captionWidth = 0;
    std::vector<std::size_t> widths;
    for (const std::string& name : names_) {
        widths.push_back(displayWidth(name));
    }
    for (const Row& row : rows_) {
        // A heading stands on its own line, so a long one must not widen the caption column.
        if (row.heading) {
            continue;
        }
        captionWidth = std::max(captionWidth, displayWidth(row.caption));
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            widths[c] = std::max(widths[c], displayWidth(row.cells[c]));
        }
    }
    const auto line = [&](const std::string& caption, const std::vector<std::string>& cells) {
        out << caption << std::string(captionWidth - displayWidth(caption), ' ');
        for (std::size_t c = 0; c < names_.size(); ++c) {
            // A row absent from the latest sections has fewer cells than there are names.
            const std::string cell = c < cells.size() ? cells[c] : "";
            out << "  " << std::string(widths[c] - displayWidth(cell), ' ') << cell;
        }
        out << '\n';
    };
    line("", names_);
    for (const Row& row : rows_) {
        if (row.heading) {
            out << '\n' << row.caption << '\n';
        } else {
            line(row.caption, row.cells);
        }
    }
}

} // namespace karamerio
