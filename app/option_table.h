#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace karamerio {

// One option of the command line. The same table gives the parser its
// options, --help its lines and the manual page its OPTIONS section, so the
// three cannot drift apart.
struct OptionEntry {
    const char* name;       // the long name, without its dashes
    const char* shortNames; // one letter each ("" for none); --help shows the first
    const char* valueName;  // nullptr for an option without a value
    std::uint64_t minimum;  // the whole-number range of the value, when it has
    std::uint64_t maximum;  //   one (maximum 0: the value is not a number)
    bool simulationOnly;    // meaningful with --simulate only
    const char* summary;    // one line of --help
    const char* manual;     // the manual page's paragraph (plain text)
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

// Qt's own options for a program with windows, as Qt documents them, which
// the application object takes from the command line itself: they are passed
// to it untouched, with one or two dashes, each value as the next argument
// (or after '=' where Qt takes that form).
struct ToolkitOption {
    enum class Value { None, Next, NextOrJoined, Joined };
    const char* name;
    Value value;
};
extern const std::array<ToolkitOption, 18> kToolkitOptions;
// What --help and the manual page say of them.
extern const char* const kToolkitOptionsNote;

// The usage lines, as --help and the manual page's SYNOPSIS give them (each
// one line here; --help wraps them).
extern const std::array<const char*, 4> kUsageLines;

// The range of an option's value as messages and the help write it:
// "20..500".
std::string rangeText(const OptionEntry& option);

// What --help prints: every line within 80 columns.
std::string helpText();

} // namespace karamerio
