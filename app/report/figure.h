#pragma once

#include <string>
#include <variant>
#include <vector>

namespace karamerio {

// A number already written as JSON and CSV write it (a decimal real, a count).
struct Number {
    std::string text;
};

// A value a figure does not have (a merged stretch's settings): JSON's null,
// an empty CSV cell.
struct Missing {};

// A list of blocks alike, a block a row (the stretches of settings): the
// figure's `figures` are the rows. JSON writes a list of objects, the text a
// table under the figure's caption; CSV, a line a run, leaves it out.
struct Rows {};

// What a figure holds for the formats programs read: nothing for a block
// (its figures hold the values), a number, a string (JSON quotes it, CSV
// writes it as it is), a yes/no, a list of lines, nothing known, or rows.
using FigureValue =
    std::variant<std::monostate, Number, std::string, bool, std::vector<std::string>, Missing, Rows>;

// One named figure of a report, or a block of them: the neutral tree every
// format writes from, so that a new figure is added where the tree is drawn,
// once for all formats.
struct Figure {
    std::string key;     // its name for JSON and CSV; empty when only the text shows it
    FigureValue value;   // for JSON and CSV
    std::string caption; // in the text report; empty when the text leaves it out
    std::string shown;   // its value in the text report
    std::vector<Figure> figures; // a block's own, in order

    bool isBlock() const { return std::holds_alternative<std::monostate>(value); }
    bool isList() const { return std::holds_alternative<std::vector<std::string>>(value); }
    bool isRows() const { return std::holds_alternative<Rows>(value); }
};

// The figures before the runs: the settings and the games a run.
struct ReportHead {
    std::vector<Figure> figures;
    // What every run reports, for a format that names its columns first.
    std::vector<Figure> runShape;
    int runs = 1; // asked for
};

// One run's figures, in the order every format writes them.
struct RunRecord {
    std::vector<Figure> figures; // the first is the seed, which names the run
    bool partial = false;        // stopped before its last game
};

// The figures after the runs: what they add up to.
struct ReportEnd {
    std::vector<Figure> figures;
    bool stopped = false; // a run was partial or fewer runs than asked were played
};

} // namespace karamerio
