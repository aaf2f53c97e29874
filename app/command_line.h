#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

#include "app/simulation_report.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// What the command line asks for, checked against the options' ranges.
struct CommandLine {
    enum class Mode { Window, Simulate, Help, Version };
    Mode mode = Mode::Window;
    std::optional<std::uint64_t> seed;
    std::optional<int> jackpot;
    std::optional<int> reach;
    std::optional<int> efficiency;
    std::optional<int> speed;
    std::int64_t games = 0;
    int runs = 1;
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
    // Empty when the line is good; otherwise the one line to print on
    // standard error (without the program's name), and the program exits 2.
    std::string error;
};

// Parses the arguments after the program's name. Needs no application
// object, so it runs before anything that needs a display.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

// Stores the settings the line names, each as the settings dialog stores its
// slider's value; the others keep what they hold.
void applySettings(const CommandLine& line, MachineSettings& settings);

} // namespace karamerio
