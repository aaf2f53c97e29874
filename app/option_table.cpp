/*
 * Holds the command line's options as data and composes what --help and --version print.
 * helpText() sends the usage lines, the option lines and the note on Qt's options through
 * filled(), which breaks them at the help's width, and takes the limits of a number from
 * rangeText(), so a summary need not state them. The tables are constant and the functions return
 * new strings, so no call depends on an earlier one. The table's strings are plain text without
 * roff escapes, because the manual page escapes them itself.
 */
#include "app/option_table.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/statistics/session_plan.h"

namespace karamerio {

namespace {
// All 64 bits set, so every value of the type is a valid seed. rangeText() recognises the seed's
// entry by this maximum; another option given the same one would be written the same way.
constexpr std::uint64_t kMaxSeed = ~std::uint64_t{0};
// The digit marks are for the source only: --help shows 1..1000000000000.
constexpr std::uint64_t kMaxGames = 1'000'000'000'000;
} // namespace

// Entries stand in the order of OptionId, from SeedOption (0) to VersionOption (16), and --help
// and the manual page list them in this order too. A new option needs its enumerator and its entry
// at the same place. An entry left out still compiles: the array is filled up with null pointers,
// which the loops over the table would then read through. A summary ends without a full stop,
// since its range is added after a comma.
const std::array<OptionEntry, kOptionCount> kOptions = {{
    {"seed", "", "N", 0, kMaxSeed, false, "seed the generator with N, not the clock",
     "Seeds the machine's Mersenne Twister with N instead of the clock. The same seed and "
     "settings give the same games in the window and in --simulate. With --simulate and "
     "--runs R, run r is seeded N + r; without --seed, N is taken from the clock and printed."},
    {"jackpot", "", "D", 20, 500, false, "jackpot probability 1/D (default 240)",
     "Starts the machine with a jackpot probability of 1 in D instead of 1 in 240, as the "
     "settings dialog's slider \"大当たり確率\" would set it. With --simulate it takes a "
     "comma list (240,320,399), as --reach and --efficiency do: every combination of the "
     "lists is played with the same seeds and reported side by side, in the order given "
     "(the jackpot's values outermost, the efficiency's innermost). The window takes one "
     "value each."},
    {"reach", "", "M", 2, 50, false, "reach probability 1/M (default 5)",
     "Starts the machine with a reach probability of 1 in M instead of 1 in 5, as the slider "
     "\"リーチ発生確率\" would set it; a comma list with --simulate, as for --jackpot."},
    {"efficiency", "", "E", 1, 100, false, "balls one game costs (default 18.5)",
     "Starts the machine with E balls a game instead of the default 18.5: a whole number, as "
     "the slider \"回転効率\" gives, or 18.5 itself, which the settings dialog holds until it "
     "is first confirmed. A comma list with --simulate, as for --jackpot (16,18.5).",
     "18.5"},
    {"speed", "", "S", 1, 200, false, "milliseconds between frames (default 1)",
     "Plays a frame every S milliseconds, as confirming the settings dialog with the slider "
     "\"コンピュータ速度\" at S does. Without it the window starts at 1 ms a frame. With "
     "--simulate it changes only the report's hourly figure (時給), which is at the window's "
     "pace; --save keeps it for the window that resumes the run."},
    {"simulate", "", "GAMES", 1, kMaxGames, false, "play GAMES games without a window and report",
     "Plays GAMES games without a window, through the same lottery, draws and booking as the "
     "window, and writes the counters the window would show once those games have been played. "
     "Needs no display."},
    {"runs", "", "R", 1, 1'000'000, true, "play R independent runs (default 1)",
     "Plays R independent runs of GAMES games each; with R above 1 the report adds the "
     "distribution of the final balance over the runs."},
    {"budget", "", "YEN", 1, kFarthestLine, false, "end a run once YEN yen are lost",
     "Ends a run after the first game whose balance is -YEN or below: the money is gone. "
     "GAMES stays the time limit. Each run then says how it ended, and the expected figures "
     "add the exact chances of each ending and the spread of the games a run lasts. With "
     "--resume the line is the run's own, YEN below the balance it started from, and the "
     "chances are those from where the kept run stands; a kept run already below it is "
     "refused. Without --simulate it fills in 予算 of the data window's planner (at most "
     "999999999999 yen there)."},
    {"target", "", "YEN", 0, kFarthestLine, false, "end a run once it is YEN yen ahead",
     "Ends a run after the first game whose balance is +YEN or above, as --budget ends it "
     "below; the two go together or alone. With --resume a target below the kept run's "
     "balance is refused. Without --simulate it fills in 目標 of the data window's planner."},
    {"jobs", "", "J", 1, 1024, true, "spread the runs over J threads (default: the CPUs)",
     "Spreads the runs over J threads; each run is played whole on one thread, so the results "
     "are the same whatever J is. The default is the number of processors the program may run "
     "on (its CPU affinity, as taskset sets it)."},
    {"format", "", "text|json|csv", 0, 0, true, "report format (default text)",
     "The report's format: text (a table under the program's Japanese captions), json (one "
     "object) or csv (a header line and one line per run)."},
    {"history", "", nullptr, 0, 0, true, "add the jackpot history lines to the report",
     "Adds each run's jackpot history, the lines exactly as the window's list shows them. They "
     "are written as each run is reported, so a long report does not wait in memory."},
    {"save", "", "FILE", 0, 0, true, "keep the run in the run file FILE after its last game",
     "Keeps the run in the run file FILE once its last game has been played (one run only): "
     "the settings, the machine with its generator, the counters, the whole jackpot history "
     "and the data window's record. --resume goes on with it, in the window or in --simulate."},
    {"resume", "", "FILE", 0, 0, false, "go on with the run kept in the run file FILE",
     "Goes on with the run kept in FILE, exactly as if it had never stopped: the window opens "
     "on the frame it stood on, or --simulate plays GAMES more games and reports the whole run "
     "since it started. The run keeps its own seed, so --seed is refused; settings options "
     "change the settings from then on, as confirming the settings dialog would. A file that "
     "is not a good run file is refused with one line and status 1; it is only read."},
    {"record", "", "FILE", 0, 0, false, "keep the window's run in FILE, at most 10 s behind",
     "Keeps the window's run in the run file FILE: written as the window opens, at most ten "
     "seconds behind the run while it plays, and once more when the program ends by 終了, the "
     "close box, Ctrl+Q or a signal. With --resume FILE the same file goes on growing."},
    {"help", "h", nullptr, 0, 0, false, "show this help and exit",
     "Prints a summary of the options and exits; needs no display."},
    {"version", "Vv", nullptr, 0, 0, false, "show the version and exit",
     "Prints the program's version and exits; needs no display. -v does the same."},
}};

// Names are kept without dashes, as one or two may be written. The form tells how many arguments
// belong to an option: "-display :1" is two, "-sync" is one, and "-style" has its value either as
// the next argument or after "=". With a wrong form a value would be mistaken for an argument of
// its own, or the argument after it for a value.
const std::array<ToolkitOption, 18> kToolkitOptions = {{
    {"platform", ToolkitOption::Value::Next},
    {"platformpluginpath", ToolkitOption::Value::Next},
    {"platformtheme", ToolkitOption::Value::Next},
    {"plugin", ToolkitOption::Value::Next},
    {"display", ToolkitOption::Value::Next},
    {"geometry", ToolkitOption::Value::Next},
    {"qwindowgeometry", ToolkitOption::Value::Next},
    {"qwindowtitle", ToolkitOption::Value::Next},
    {"qwindowicon", ToolkitOption::Value::Next},
    {"session", ToolkitOption::Value::Next},
    {"style", ToolkitOption::Value::NextOrJoined},
    {"stylesheet", ToolkitOption::Value::NextOrJoined},
    {"qmljsdebugger", ToolkitOption::Value::Joined},
    {"widgetcount", ToolkitOption::Value::None},
    {"reverse", ToolkitOption::Value::None},
    {"nograb", ToolkitOption::Value::None},
    {"dograb", ToolkitOption::Value::None},
    {"sync", ToolkitOption::Value::None},
}};

// Plain text for two uses: --help keeps these line breaks, so each line has to fit the help's
// width by itself, while the manual page refills them.
const char* const kToolkitOptionsNote =
    "The window also takes Qt's own options, such as -platform offscreen,\n"
    "-display :1, -geometry +0+0, -style Fusion or -session ID; --simulate takes\n"
    "none of them.";

// Each line begins with the program's name and one space, which helpText() counts on for its
// indent. Brackets must balance, because filled() keeps a bracketed group together until its last
// bracket closes.
const std::array<const char*, 4> kUsageLines = {{
    "karamerio [--seed N] [--jackpot D] [--reach M] [--efficiency E] [--speed S] "
    "[--resume FILE] [--record FILE]",
    "karamerio --simulate GAMES [--seed N] [--jackpot D[,D...]] [--reach M[,M...]] "
    "[--efficiency E[,E...]] "
    "[--speed S] [--runs R] [--budget YEN] [--target YEN] [--jobs J] [--format text|json|csv] "
    "[--history] [--resume FILE] [--save FILE]",
    "karamerio --help",
    "karamerio --version",
}};

// Meant for entries whose maximum is not 0. helpText() tests that first, as a value that is no
// number would come out as "0..0".
std::string rangeText(const OptionEntry& option) {
    // The power stands in for twenty digits: the seed's range reads "0..2^64-1".
    if (option.maximum == kMaxSeed) {
        return std::to_string(option.minimum) + "..2^64-1";
    }
    // Gives "2..50" for reach and "1..100 or 18.5" for efficiency.
    const std::string range = std::to_string(option.minimum) + ".." + std::to_string(option.maximum);
    return option.otherValue == nullptr ? range : range + " or " + option.otherValue;
}

namespace {

// Compared with lengths in bytes, which equal columns only while the texts of --help stay ASCII.
constexpr std::size_t kHelpWidth = 80;

// Words (a bracketed group of a usage line is one word) filled into lines of
// at most kHelpWidth columns after `first`, the later lines indented by
// `indent` spaces; a line break in the text is kept.
std::string filled(const std::string& first, std::size_t indent, const std::string& text) {
    // The first pass cuts the text into words. A newline becomes a word of its own, so that the
    // second pass can tell a forced break from a space.
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (const char c : text) {
        // Within brackets a space belongs to the word, so "[--seed N]" is not split between the
        // option and its value.
        if ((c == ' ' || c == '\n') && depth == 0) {
            // Several separators in a row, or one at the very start, leave no empty word behind.
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (c == '\n') {
                words.emplace_back("\n");
            }
            continue;
        }
        // Nested brackets are counted: in "[--jackpot D[,D...]]" the depth goes 1, 2, 1, 0, and
        // only the space after the last bracket ends the word. An unclosed bracket would draw the
        // rest of the text into one word.
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        word += c;
    }
    // The last word has no separator after it that would have stored it.
    if (!word.empty()) {
        words.push_back(word);
    }
    std::string out = first;
    std::size_t column = first.size();
    // True even when `first` fills part of the line: it brings its own spacing, so the first word
    // follows without an added space and is not moved down for lack of room.
    bool lineStart = true;
    for (const std::string& w : words) {
        // The 1 is the space before the word; a word ending exactly in column 80 still fits. At
        // the start of a line the width is not tested, so a word too long for any line runs over
        // instead of leaving an empty line before it.
        if (w == "\n" || (!lineStart && column + 1 + w.size() > kHelpWidth)) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineStart = true;
            // The break itself is all a newline stands for, so it must not be written as a word as
            // well.
            if (w == "\n") {
                continue;
            }
        }
        // The space goes in front of a word, not behind it, so a line broken for width does not
        // end in one.
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += w;
        column += w.size();
        lineStart = false;
    }
    return out + '\n';
}

} // namespace

// Each part ends its own line, filled() included; the blank lines between the blocks come from the
// extra newlines written here.
std::string helpText(const ProjectAddresses& addresses) {
    std::ostringstream out;
    for (std::size_t i = 0; i < kUsageLines.size(); ++i) {
        // Both leads are seven columns wide, so the usage lines start under each other. With the
        // ten characters of "karamerio " the continuation lines are indented by 17.
        const std::string lead = i == 0 ? "Usage: " : "       ";
        // Continuation lines line up under the first word after the name.
        out << filled(lead, lead.size() + std::string("karamerio ").size(), kUsageLines[i]);
    }
    out << "\nA digital pachinko machine with three seven-segment digit drums. Started\n"
           "without options it opens its window with the default settings.\n\nOptions:\n";
    constexpr std::size_t kSummaryColumn = 30;
    for (const OptionEntry& option : kOptions) {
        std::string left = "  ";
        // Four spaces take the place of "-h, ", so the long names line up with or without a short
        // one.
        left += option.shortNames[0] != 0 ? std::string("-") + option.shortNames[0] + ", " : "    ";
        left += std::string("--") + option.name;
        if (option.valueName != nullptr) {
            left += std::string(" ") + option.valueName;
        }
        // Pads to column 30 but keeps at least two spaces before the summary. The longest left
        // part, format's with "text|json|csv", has 28 characters and reaches 30 exactly. A longer
        // one would push its first line to the right while its continuation lines stayed at 30.
        left.resize(std::max(left.size() + 2, kSummaryColumn), ' ');
        std::string summary = option.summary;
        // The range is added before filling, so it wraps with the summary: "reach probability 1/M
        // (default 5), 2..50".
        if (option.maximum != 0) {
            summary += ", " + rangeText(option);
        }
        out << filled(left, kSummaryColumn, summary);
    }
    out << '\n'
        << filled("", 0, kToolkitOptionsNote)
        << "See karamerio(6) for the report's fields and the exit statuses.\n";
    // The blank line is written once, and only if an address follows; with the default argument
    // the help ends at the line above.
    if (!addresses.bugReport.empty() || !addresses.homePage.empty()) {
        out << '\n';
    }
    if (!addresses.bugReport.empty()) {
        out << "Report bugs to: " << addresses.bugReport << '\n';
    }
    if (!addresses.homePage.empty()) {
        out << "karamerio home page: <" << addresses.homePage << ">\n";
    }
    return out.str();
}

std::string versionText(const std::string& version, const std::string& copyright) {
    return "karamerio " + version + '\n' + copyright +
           "\nLicense MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace karamerio
