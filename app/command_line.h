#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/report/format_writer.h"
#include "core/settings/machine_settings.h"
#include "core/statistics/session_plan.h"

namespace karamerio {

// What the command line asks for, checked against the options' ranges.
struct CommandLine {
    enum class Mode { Window, Simulate, Help, Version };
    Mode mode = Mode::Window;
    std::optional<std::uint64_t> seed;
    std::optional<int> jackpot;
    std::optional<int> reach;
    std::optional<float> efficiency; // a slider's whole number, or the held 18.5
    std::optional<int> speed;
    // With --simulate, the settings given a comma list of two or more values
    // (their single values above stay empty): every combination is played
    // side by side.
    struct SideBySide {
        std::vector<int> jackpot;
        std::vector<int> reach;
        std::vector<float> efficiency;
        bool any() const { return !jackpot.empty() || !reach.empty() || !efficiency.empty(); }
    } sideBySide;
    std::int64_t games = 0;
    int runs = 1;
    std::optional<std::int64_t> budget; // yen; the lines a run ends at
    std::optional<std::int64_t> target;
    std::optional<int> jobs; // the cores when not given
    ReportFormat format = ReportFormat::Text;
    bool history = false;
    // Run files: kept after a simulation, gone on with, kept while the window plays.
    QString saveFile;
    QString resumeFile;
    QString recordFile;
    // Qt's own -platform and -display, for the check before the window
    // opens (Qt reads them from the arguments itself).
    QString toolkitPlatform;
    QString toolkitDisplay;
};

struct ParsedCommandLine {
    CommandLine line;
    // Empty when the line is good; otherwise what is wrong with it, in one
    // line (lower case, no full stop), and the program exits 2.
    std::string error;
};

// Parses the arguments after the program's name: "--name value",
// "--name=value", the short "-x" ones, and Qt's own options, which are left
// for the application object. Needs no application object, so it runs
// before anything that needs a display.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

// What the program writes on standard error for a bad line: the error after
// the program's name, and where to read how the line goes.
std::string usageError(const std::string& error);

// An argument as a message quotes it: control characters escaped (\x1b,
// \n) and a long one cut, so that the message stays one plain line.
std::string quotedArgument(const QString& argument);

// The lines of each combination of the side-by-side settings, in the order
// given (the jackpot's values outermost, then the reach's, the efficiency's
// innermost), each with single values; the line itself when it has none.
std::vector<CommandLine> settingsCombinations(const CommandLine& line);

// A file's name as a message shows it: escaped as an argument is, whole and
// unquoted, since it comes before a colon ("karamerio: NAME: problem").
std::string escapedFileName(const QString& name);

// Stores the settings the line names, each as the settings dialog stores its
// slider's value; the others keep what they hold.
void applySettings(const CommandLine& line, MachineSettings& settings);

// What is wrong with the line's --budget and --target for a run standing
// there (a kept run's, or a fresh one's), in one line for standard error;
// empty when nothing is. The simulation and the window refuse alike.
std::string linesProblem(const CommandLine& line, const RunStanding& standing);

} // namespace karamerio
