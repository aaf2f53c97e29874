/*
 * Lays out text by terminal columns rather than bytes, so that ASCII and full-width captions line
 * up. A table widens its columns as rows are added and prints only when asked, since its last row
 * may still widen one.
 */
#include "app/report/text_layout.h"

#include <algorithm>

namespace karamerio {

namespace {

// The min keeps the unsigned subtraction from wrapping: text wider than `width` gets no padding
// and is not cut.
std::string padLeft(std::string_view text, std::size_t width) {
    return std::string(width - std::min(width, displayWidth(text)), ' ') + std::string(text);
}

} // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (0x80 to 0xBF) add nothing, so "a回", four bytes long, counts 1 + 2 =
        // 3.
        if (byte < 0x80) {
            ++width;
        } else if (byte >= 0xC0) { // the lead byte of a wide character
            width += 2;
        }
    }
    return width;
}

void writeCaptionLine(std::ostream& out, std::string_view caption, std::string_view value) {
    constexpr std::size_t kCaptionWidth = 18;
    out << caption << std::string(kCaptionWidth - std::min(kCaptionWidth, displayWidth(caption)), ' ')
        << value << '\n';
}

ReportTable::ReportTable(std::vector<std::string> captions) : captions_(std::move(captions)) {
    for (const std::string& caption : captions_) {
        widths_.push_back(displayWidth(caption));
    }
}

void ReportTable::add(std::vector<std::string> cells, bool marked) {
    // Cells past the last caption have no width: they stay in the row but are not written.
    for (std::size_t i = 0; i < cells.size() && i < widths_.size(); ++i) {
        widths_[i] = std::max(widths_[i], displayWidth(cells[i]));
    }
    rows_.push_back({std::move(cells), marked});
}

void ReportTable::write(std::ostream& out) const {
    writeCells(out, captions_);
    out << '\n';
    for (const Row& row : rows_) {
        writeCells(out, row.cells);
        out << (row.marked ? "  *" : "") << '\n';
    }
}

void ReportTable::writeCells(std::ostream& out, const std::vector<std::string>& cells) const {
    for (std::size_t i = 0; i < cells.size() && i < widths_.size(); ++i) {
        out << (i > 0 ? "  " : "") << padLeft(cells[i], widths_[i]);
    }
}

} // namespace karamerio
