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
    // One value it takes beside its whole numbers, as written ("18.5"), or
    // nullptr: a held setting no slider position gives.
    const char* otherValue = nullptr;
};

enum OptionId : int {
    SeedOption,
    JackpotOption,
    ReachOption,
    EfficiencyOption,
    SpeedOption,
    SimulateOption,
    RunsOption,
    BudgetOption,
    TargetOption,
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
// "20..500", "1..100 or 18.5".
std::string rangeText(const OptionEntry& option);

// Where the project takes bug reports and where its home page is, as the
// build is configured; empty when not known.
struct ProjectAddresses {
    std::string bugReport;
    std::string homePage;
};

// What --help prints: every line within 80 columns, ending with the lines
// that say where to report bugs and where the home page is, when known.
std::string helpText(const ProjectAddresses& addresses = {});

// What --version prints: the version, the copyright line and the licence.
std::string versionText(const std::string& version, const std::string& copyright);

} // namespace karamerio
