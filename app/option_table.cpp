#include "app/option_table.h"

#include <sstream>

namespace karamerio {

namespace {
constexpr std::uint64_t kMaxSeed = ~std::uint64_t{0};
constexpr std::uint64_t kMaxGames = 1'000'000'000'000;
} // namespace

const std::array<OptionEntry, kOptionCount> kOptions = {{
    {"seed", 0, "N", 0, kMaxSeed, false, "seed the generator with N, not the clock",
     "Seeds the machine's Mersenne Twister with N instead of the clock. The same seed and "
     "settings give the same games in the window and in --simulate. With --simulate and "
     "--runs R, run r is seeded N + r; without --seed, N is taken from the clock and printed."},
    {"jackpot", 0, "D", 20, 500, false, "jackpot probability 1/D (default 240)",
     "Starts the machine with a jackpot probability of 1 in D instead of 1 in 240, as the "
     "settings dialog's slider \"大当たり確率\" would set it."},
    {"reach", 0, "M", 2, 50, false, "reach probability 1/M (default 5)",
     "Starts the machine with a reach probability of 1 in M instead of 1 in 5, as the slider "
     "\"リーチ発生確率\" would set it."},
    {"efficiency", 0, "E", 1, 100, false, "balls one game costs (default 18.5)",
     "Starts the machine with E balls a game (a whole number, as the slider \"回転効率\" gives) "
     "instead of the default 18.5."},
    {"speed", 0, "S", 1, 200, false, "milliseconds between frames (default 1)",
     "Plays a frame every S milliseconds, as confirming the settings dialog with the slider "
     "\"コンピュータ速度\" at S does. Without it the window starts at 1 ms a frame. It has no "
     "effect on --simulate."},
    {"simulate", 0, "GAMES", 1, kMaxGames, false, "play GAMES games without a window and report",
     "Plays GAMES games without a window, through the same lottery, draws and booking as the "
     "window, and writes the counters the window would show once those games have been played. "
     "Needs no display."},
    {"runs", 0, "R", 1, 1'000'000, true, "play R independent runs (default 1)",
     "Plays R independent runs of GAMES games each; with R above 1 the report adds the "
     "distribution of the final balance over the runs."},
    {"jobs", 0, "J", 1, 1024, true, "spread the runs over J threads (default: the cores)",
     "Spreads the runs over J threads; each run is played whole on one thread, so the results "
     "are the same whatever J is. The default is the number of processor cores."},
    {"format", 0, "text|json|csv", 0, 0, true, "report format (default text)",
     "The report's format: text (a table under the program's Japanese captions), json (one "
     "object) or csv (a header line and one line per run)."},
    {"history", 0, nullptr, 0, 0, true, "add the jackpot history lines to the report",
     "Adds each run's jackpot history, the lines exactly as the window's list shows them."},
    {"save", 0, "FILE", 0, 0, true, "keep the run in the run file FILE after its last game",
     "Keeps the run in the run file FILE once its last game has been played (one run only): "
     "the settings, the machine with its generator, the counters, the whole jackpot history "
     "and the data window's record. --resume goes on with it, in the window or in --simulate."},
    {"resume", 0, "FILE", 0, 0, false, "go on with the run kept in the run file FILE",
     "Goes on with the run kept in FILE, exactly as if it had never stopped: the window opens "
     "on the frame it stood on, or --simulate plays GAMES more games and reports the whole run "
     "since it started. The run keeps its own seed, so --seed is refused; settings options "
     "change the settings from then on, as confirming the settings dialog would. A file that "
     "is not a good run file is refused with one line and status 1; it is only read."},
    {"record", 0, "FILE", 0, 0, false, "keep the window's run in FILE, at most 10 s behind",
     "Keeps the window's run in the run file FILE: written as the window opens, at most ten "
     "seconds behind the run while it plays, and once more when the program ends by 終了, the "
     "close box, Ctrl+Q or a signal. With --resume FILE the same file goes on growing."},
    {"help", 'h', nullptr, 0, 0, false, "show this help and exit",
     "Prints a summary of the options and exits; needs no display."},
    {"version", 'v', nullptr, 0, 0, false, "show the version and exit",
     "Prints the program's version and exits; needs no display."},
}};

const std::array<ToolkitOption, 14> kToolkitOptions = {{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"display", true},
    {"qwindowgeometry", true},
    {"qwindowtitle", true},
    {"qwindowicon", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

const char* const kToolkitOptionsNote =
    "The window also takes Qt's own options, such as -platform offscreen,\n"
    "-display :1 or -style Fusion.";

const std::array<const char*, 4> kUsageLines = {{
    "karamerio [--seed N] [--jackpot D] [--reach M] [--efficiency E] [--speed S]\n"
    "          [--resume FILE] [--record FILE]",
    "karamerio --simulate GAMES [--seed N] [--jackpot D] [--reach M] [--efficiency E]\n"
    "          [--runs R] [--jobs J] [--format text|json|csv] [--history]\n"
    "          [--resume FILE] [--save FILE]",
    "karamerio --help",
    "karamerio --version",
}};

std::string rangeText(const OptionEntry& option) {
    if (option.maximum == kMaxSeed) {
        return std::to_string(option.minimum) + "..2^64-1";
    }
    return std::to_string(option.minimum) + ".." + std::to_string(option.maximum);
}

std::string helpText() {
    std::ostringstream out;
    for (std::size_t i = 0; i < kUsageLines.size(); ++i) {
        std::string line = kUsageLines[i];
        // Continuation lines line up under the first word after the name.
        for (std::size_t at = line.find('\n'); at != std::string::npos;
             at = line.find('\n', at + 1)) {
            line.insert(at + 1, "       ");
        }
        out << (i == 0 ? "Usage: " : "       ") << line << '\n';
    }
    out << "\nA digital pachinko machine with three seven-segment digit drums. Started\n"
           "without options it opens its window with the default settings.\n\nOptions:\n";
    for (const OptionEntry& option : kOptions) {
        std::string left = "  ";
        left += option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
        left += std::string("--") + option.name;
        if (option.valueName != nullptr) {
            left += std::string(" ") + option.valueName;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
        std::string summary = option.summary;
        if (option.maximum != 0) {
            summary += ", " + rangeText(option);
        }
        out << left << summary << '\n';
    }
    out << '\n'
        << kToolkitOptionsNote
        << "\nSee karamerio(6) for the report's fields and the exit statuses.\n";
    return out.str();
}

namespace {

// Plain text made safe for roff: backslashes and dashes escaped, and no line
// may start with a dot or an apostrophe.
std::string roff(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string manualPage(const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".TH KARAMERIO 6 \"" << date << "\" \"karamerio " << version << "\" \"Games\"\n"
        << ".SH NAME\nkaramerio \\- digital pachinko machine with three seven\\-segment "
           "digit drums\n"
        << ".SH SYNOPSIS\n";
    for (const char* usage : kUsageLines) {
        // One line each: the page's own filling breaks them where it must.
        std::string line;
        for (const char* c = usage; *c != '\0'; ++c) {
            if (*c == '\n') {
                line += ' ';
                while (c[1] == ' ') {
                    ++c;
                }
            } else {
                line += *c;
            }
        }
        out << roff(line) << "\n.br\n";
    }
    out << ".SH DESCRIPTION\n"
           "The program is a small simulator of a digital pachinko machine. Its window plays "
           "by itself, game after game: a start lottery decides each game, the three drums spin "
           "and stop, a jackpot lights up the machine's face and pays 4000 balls, and six "
           "counters and a jackpot history advance. Captions and messages are in Japanese.\n"
           ".PP\n"
           "Started without options it opens its window with the default settings and a "
           "generator seeded from the clock. The options choose the settings and the seed the "
           "machine starts with; the settings dialog then opens showing them.\n"
           ".PP\n"
           "With \\fB\\-\\-simulate\\fR the same machine plays a given number of games without "
           "a window, as fast as the processor allows, and reports the counters. A simulation "
           "with a seed ends in exactly the state the window shows after as many games with "
           "that seed, which makes it a tool for studying the machine's odds: the spread of the "
           "balance, how long droughts between jackpots get, what a setting changes.\n"
        << ".SH OPTIONS\n";
    for (const OptionEntry& option : kOptions) {
        out << ".TP\n";
        if (option.shortName != 0) {
            out << "\\fB\\-" << option.shortName << "\\fR, ";
        }
        out << "\\fB\\-\\-" << roff(option.name) << "\\fR";
        if (option.valueName != nullptr) {
            out << " \\fI" << roff(option.valueName) << "\\fR";
        }
        out << '\n' << roff(option.manual);
        if (option.maximum != 0) {
            out << " " << roff(std::string(option.valueName)) << " is a whole number from "
                << option.minimum << " to " << option.maximum << ".";
        }
        out << '\n';
    }
    out << ".PP\n" << roff(kToolkitOptionsNote) << '\n';
    out << ".SH OUTPUT\n"
           "A simulation reports, for each run: seed; games; frames, the timer ticks the window "
           "takes to play those games; jackpots (当たり回数); reaches (リーチ回数, jackpots "
           "included); balls held (持ち玉); balance (収支); games_since_jackpot (はまり回数, "
           "the counter as the window shows it); longest_drought (最大はまり回数, the highest "
           "value that counter reached); and with \\fB\\-\\-history\\fR the history lines. "
           "With more than one run it adds the mean, the standard deviation and the 5, 50 and "
           "95 % points of the final balance and the share of runs that end ahead.\n"
           ".PP\n"
           "While a long simulation runs and standard error is a terminal, a progress line is "
           "updated there at most ten times a second. Ctrl+C (or SIGTERM, SIGHUP) stops it "
           "after the games in hand; the report then covers the games played and is marked "
           "partial.\n"
           ".SH EXIT STATUS\n"
           ".TP\n0\nThe window was closed, or the report was written.\n"
           ".TP\n1\nThe window cannot open: no display is set or reachable, or Qt's platform "
           "plugin is missing; or a run file cannot be read, kept or written. One line on "
           "standard error says which.\n"
           ".TP\n2\nA bad command line: one line on standard error names the option and the "
           "values it takes.\n"
           ".TP\n130, 143, 129\nA simulation was stopped by SIGINT (Ctrl+C), SIGTERM or "
           "SIGHUP (128 + the signal's number); its partial report was written.\n"
           ".SH ENVIRONMENT\n"
           ".TP\n.B DISPLAY\nThe X display the window opens on.\n"
           ".TP\n.B WAYLAND_DISPLAY\nThe Wayland display the window opens on.\n"
           ".TP\n.B QT_QPA_PLATFORM\nQt's platform plugin; \\fBoffscreen\\fR runs the window "
           "without any display.\n"
           ".SH EXAMPLES\n"
           ".TP\n.B karamerio \\-\\-jackpot 100 \\-\\-speed 50\n"
           "Opens the window with a jackpot in 100 games on average, at 20 frames a second.\n"
           ".TP\n.B karamerio \\-\\-simulate 1000000 \\-\\-seed 7\n"
           "Plays a million games and prints the counters; \\fBkaramerio \\-\\-seed 7\\fR then "
           "plays the same games in the window.\n"
           ".TP\n.B karamerio \\-\\-simulate 100000 \\-\\-runs 1000 \\-\\-format csv\n"
           "A thousand runs of 100000 games on all cores, one CSV line each.\n"
           ".SH FILES\n"
           "Without \\fB\\-\\-save\\fR, \\fB\\-\\-resume\\fR and \\fB\\-\\-record\\fR and "
           "the data window's commands the program reads and writes no files. Those read or "
           "write only the files they are given or the user picks:\n"
           ".TP\n.I run file\n"
           "A saved run (\\fB\\-\\-save\\fR, \\fB\\-\\-record\\fR, 記録を保存; read by "
           "\\fB\\-\\-resume\\fR): binary, little\\-endian. The eight bytes 89 4B 52 4D 0D 0A "
           "1A 0A, the format's version (32 bits, now 1), the length of what follows (64 bits), "
           "the sections SETS (seed, settings, frame interval, frames), MACH (the machine's "
           "state with its frame script), FACE (the strokes' colours and the face), RAND (the "
           "Mersenne Twister's state), SHOW (the six counters shown), HIST (the jackpot history, "
           "a line as games \\(mu 10 + digit in 7\\-bit groups) and RECD (the data window's "
           "record), each a four\\-letter tag, a 64\\-bit length and its content, then the "
           "CRC\\-32 "
           "of everything before it. It is written to a new file in the same folder, flushed to "
           "the disk and renamed over the old one, so a crash leaves the old file or the new "
           "one. A file that is empty, truncated, damaged, of a newer version or whose numbers "
           "contradict each other is refused and left as it is; nothing in it is executed or "
           "used as a file name.\n"
           ".TP\n.I CSV file\n"
           "CSV に書き出す in the data window: a header line, then one line a bucket of games: "
           "first_game, last_game, min_balance, max_balance, last_balance, jackpots.\n";
    return out.str();
}

} // namespace karamerio
