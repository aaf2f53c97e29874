/*
 * Streams one JSON object in pieces, so the calls must come as head, then the runs, then end. head
 * leaves the object and the "runs" array open, run adds an element, and end closes both. members
 * and value call each other to descend through nested blocks, and written drops figures that have
 * nothing for JSON.
 */
#include "app/report/json_writer.h"

#include <string_view>

namespace karamerio {

namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    // Going byte by byte suits UTF-8 too, as no multibyte character contains the byte of a quote
    // or backslash.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// A block none of whose figures is for JSON says nothing there.
bool written(const Figure& figure) {
    if (figure.key.empty()) {
        return false;
    }
    if (!figure.isBlock()) {
        return true; // a value, or rows: an empty list is still a list
    }
    // One figure at any depth is enough; a block with no figures, such as a balance spread over no
    // complete runs, is left out with its key.
    for (const Figure& inner : figure.figures) {
        if (written(inner)) {
            return true;
        }
    }
    return false;
}

} // namespace

void JsonWriter::head(const ReportHead& head) {
    out_ << '{';
    members(head.figures, true);
    out_ << ",\"runs\":[";
}

void JsonWriter::run(const RunRecord& run) {
    // The comma goes before a run, not after it, since a writer cannot tell which run is the last.
    out_ << (firstRun_ ? "{" : ",{");
    firstRun_ = false;
    members(run.figures, true);
    out_ << '}';
}

void JsonWriter::end(const ReportEnd& end) {
    out_ << ']';
    // Not first: "runs" is already a member, so even the first figure here needs its comma.
    members(end.figures, false);
    out_ << "}\n";
}

// `"key":value` for each figure JSON takes, with a comma before each but a
// first one.
void JsonWriter::members(const std::vector<Figure>& figures, bool first) {
    for (const Figure& figure : figures) {
        if (!written(figure)) {
            continue;
        }
        out_ << (first ? "" : ",") << jsonString(figure.key) << ':';
        first = false;
        value(figure);
    }
}

void JsonWriter::value(const Figure& figure) {
    if (figure.isBlock()) {
        out_ << '{';
        members(figure.figures, true);
        out_ << '}';
    } else if (figure.isRows()) {
        out_ << '[';
        for (std::size_t i = 0; i < figure.figures.size(); ++i) {
            // A row's own key is not written, only its figures: two stretches give [{...},{...}].
            out_ << (i > 0 ? ",{" : "{");
            members(figure.figures[i].figures, true);
            out_ << '}';
        }
        out_ << ']';
    } else if (std::holds_alternative<Missing>(figure.value)) {
        out_ << "null";
    } else if (const auto* number = std::get_if<Number>(&figure.value)) {
        out_ << number->text;
    } else if (const auto* text = std::get_if<std::string>(&figure.value)) {
        out_ << jsonString(*text);
    } else if (const auto* yes = std::get_if<bool>(&figure.value)) {
        out_ << (*yes ? "true" : "false");
    } else if (const auto* lines = std::get_if<std::vector<std::string>>(&figure.value)) {
        out_ << '[';
        for (std::size_t i = 0; i < lines->size(); ++i) {
            out_ << (i > 0 ? "," : "") << jsonString((*lines)[i]);
        }
        out_ << ']';
    }
}

} // namespace karamerio
