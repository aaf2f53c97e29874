#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace karamerio {

// One option of the command line. The same table gives the parser its
// options, --help its lines and the manual page its OPTIONS section, so the
// three cannot drift apart.
struct OptionEntry {
    const char* name;      // the long name, without its dashes
    char shortName;        // 0 for none
    const char* valueName; // nullptr for an option without a value
    std::uint64_t minimum; // the whole-number range of the value, when it has
    std::uint64_t maximum; //   one (maximum 0: the value is not a number)
    bool simulationOnly;   // meaningful with --simulate only
    const char* summary;   // one line of --help
    const char* manual;    // the manual page's paragraph (plain text)
};

enum OptionId : int {
    SeedOption,
    JackpotOption,
    ReachOption,
    EfficiencyOption,
    SpeedOption,
    SimulateOption,
    RunsOption,
    JobsOption,
    FormatOption,
    HistoryOption,
    SaveOption,
    ResumeOption,
    RecordOption,
    HelpOption,
    VersionOption,
    kOptionCount
};

extern const std::array<OptionEntry, kOptionCount> kOptions;

// Qt's own options for a program with windows, which the application object
// takes from the command line itself: they are passed to it untouched, with
// one or two dashes, each value as the next argument.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};
extern const std::array<ToolkitOption, 14> kToolkitOptions;
// What --help and the manual page say of them.
extern const char* const kToolkitOptionsNote;

// The usage lines, as --help and the manual page's SYNOPSIS give them.
extern const std::array<const char*, 4> kUsageLines;

// The range of an option's value as messages and the help write it:
// "20..500".
std::string rangeText(const OptionEntry& option);

// What --help prints.
std::string helpText();

// The manual page, section 6, in roff.
std::string manualPage(const std::string& version, const std::string& date);

} // namespace karamerio
