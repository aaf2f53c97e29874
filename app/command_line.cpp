/*
 * Turns the program's arguments into a checked CommandLine or a one-line error, and turns a
 * checked line back into machine settings. Parsing goes in stages: the arguments are first sorted
 * into one text slot per table option, then the texts become typed values, then the values are
 * checked against each other. The stages share one error string that is empty while all is well;
 * later steps look at it before they go on, so the first problem found is the one reported. The
 * table in kOptions supplies names, ranges and value rules, and OptionId doubles as the index into
 * it and into the slots. Arguments quoted in messages pass through the same character escaping.
 */
#include "app/command_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/option_table.h"
#include "app/report/text_layout.h"
#include "core/machine/money.h"
#include "core/statistics/run_plan.h"

namespace karamerio {

namespace {

// One character as a message shows it: a control character escaped.
std::string escapedCharacter(char32_t c) {
    char escape[16] = {};
    if (c == '\n') {
        return "\\n";
    }
    if (c == '\t') {
        return "\\t";
    }
    if (c == '\r') {
        return "\\r";
    }
    // Newline, tab and carriage return have returned by now; what is left of the ASCII controls is
    // written in hex, so an escape character (27) becomes \x1b.
    if (c < 0x20 || c == 0x7f) {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
        return escape;
    }
    if (QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format) {
        // C1 controls and the direction overrides a terminal obeys.
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        return escape;
    }
    return QString::fromUcs4(&c, 1).toStdString();
}

} // namespace

std::string quotedArgument(const QString& argument) {
    // Enough to recognise the argument; the message stays one short line.
    constexpr std::size_t kShownColumns = 48;
    std::string shown;
    // Walking UCS-4 rather than QChar keeps a character outside the 16-bit range in one piece, so
    // the cut cannot fall between its two surrogates.
    for (const char32_t c : argument.toUcs4()) {
        const std::string piece = escapedCharacter(c);
        // The width is tested before the piece is added, so an escape such as \x1b is shown whole
        // or not at all. The dots and the quotes come on top of the 48 columns.
        if (displayWidth(shown) + displayWidth(piece) > kShownColumns) {
            shown += "...";
            break;
        }
        shown += piece;
    }
    return "'" + shown + "'";
}

// Unlike quotedArgument this does not shorten, so the length of the result follows the length of
// the name.
std::string escapedFileName(const QString& name) {
    std::string shown;
    for (const char32_t c : name.toUcs4()) {
        shown += escapedCharacter(c);
    }
    return shown;
}

namespace {

std::string dashed(const OptionEntry& option) {
    return std::string("--") + option.name;
}

// The options as the line gives them, before their values are read.
struct GivenOptions {
    // Each slot has three states: no value for an option not given, an empty string for one given
    // bare or with an empty value, and otherwise its text. The index is the entry's position in
    // kOptions, which has to agree with OptionId because the later stages look slots up by that.
    std::array<std::optional<QString>, kOptionCount> values; // "" for one without a value
    QString firstToolkitOption;                              // as written
};

// Qt's option of this argument, if it is one (one dash or two, and for some
// a value after '='); `joined` tells whether the value came with it.
const ToolkitOption* toolkitOption(const QString& argument, bool& joined) {
    if (!argument.startsWith(QLatin1Char('-'))) {
        return nullptr;
    }
    // Strips the dashes, so -platform and --platform both leave "platform".
    const QString written = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const QString name = written.section(QLatin1Char('='), 0, 0);
    // Set before any name is compared, so it means something to the caller just when an option is
    // returned.
    joined = written.contains(QLatin1Char('='));
    for (const ToolkitOption& option : kToolkitOptions) {
        const bool joinable = option.value == ToolkitOption::Value::NextOrJoined ||
                              option.value == ToolkitOption::Value::Joined;
        // The form has to suit the option as well as the name: with '=' the entry must accept a
        // joined value, and without it an entry of kind Joined does not match. An argument that
        // fails here goes on to the program's own options.
        if (name == QLatin1String(option.name) &&
            (joined ? joinable : option.value != ToolkitOption::Value::Joined)) {
            return &option;
        }
    }
    return nullptr;
}

// The long options whose names start with `name`: the one named exactly,
// else every one it abbreviates.
std::vector<const OptionEntry*> longOptionsNamed(const QString& name) {
    std::vector<const OptionEntry*> found;
    for (const OptionEntry& entry : kOptions) {
        // An exact name wins at once and drops abbreviations collected so far; otherwise an option
        // whose name begins another option's name could not be given without ambiguity.
        if (name == QLatin1String(entry.name)) {
            return {&entry};
        }
        // Every name starts with the empty string, so without this test "--=5" would be reported
        // as an abbreviation of the whole table instead of an unknown option.
        if (!name.isEmpty() && QLatin1String(entry.name).startsWith(name)) {
            found.push_back(&entry);
        }
    }
    return found;
}

// The table's option an argument names: "--name", "--name=value", an
// unambiguous abbreviation of either, or "-x". An abbreviation that fits
// several options is an error naming them all.
const OptionEntry* ownOption(const QString& argument, std::optional<QString>& joinedValue,
                             std::string& error) {
    if (argument.startsWith(QLatin1String("--"))) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // For "--seed=5" the '=' is at index 6, so four characters from index 2 give "seed"; a
        // length of -1 takes the rest when there is no '='.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        if (equals >= 0) {
            // "--name=" leaves an empty string here, not an absent value, so the option counts as
            // having its value and the next argument is not taken for it.
            joinedValue = argument.mid(equals + 1);
        }
        const std::vector<const OptionEntry*> found = longOptionsNamed(name);
        if (found.size() > 1) {
            error = "option " + quotedArgument(argument.left(equals < 0 ? -1 : equals)) +
                    " is ambiguous; possibilities:";
            for (const OptionEntry* entry : found) {
                error += " '" + dashed(*entry) + "'";
            }
        }
        // Null covers both no match and several; the caller tells them apart by looking at `error`
        // before it looks at the pointer.
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Exactly two characters: short options are neither bundled nor joined to a value, so "-x5"
    // does not match here.
    if (argument.size() == 2 && argument[0] == QLatin1Char('-')) {
        for (const OptionEntry& entry : kOptions) {
            // Each character of shortNames is a short name of its own, so an entry can have
            // several; one without any needs an empty string, not null, because the pointer is
            // read at once.
            for (const char* c = entry.shortNames; *c != 0; ++c) {
                if (argument[1] == QLatin1Char(*c)) {
                    return &entry;
                }
            }
        }
    }
    return nullptr;
}

// Qt's -platform and -display, for the check before the window opens.
void noteToolkitValue(const ToolkitOption& option, const QString& value, CommandLine& line) {
    // Other options of Qt's pass through without a trace. A repeated one overwrites the earlier
    // value.
    if (QLatin1String(option.name) == QLatin1String("platform")) {
        line.toolkitPlatform = value;
    } else if (QLatin1String(option.name) == QLatin1String("display")) {
        line.toolkitDisplay = value;
    }
}

// Which options the line gives, with their values: Qt's own are noted and
// left for the application object. Empty `error` when the line reads.
GivenOptions readOptions(const QStringList& arguments, CommandLine& line, std::string& error) {
    GivenOptions given;
    for (qsizetype i = 0; i < arguments.size() && error.empty(); ++i) {
        const QString& argument = arguments[i];
        // Takes the following argument as a value and moves `i` past it, so the loop does not read
        // it again as an option. It is taken whatever it looks like, even with a leading dash.
        // `argument` still refers to the option itself after the step.
        const auto next = [&]() -> std::optional<QString> {
            if (i + 1 == arguments.size()) {
                error = "option " + quotedArgument(argument) + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--")) {
            // The end of the options: the program takes no other arguments.
            if (i + 1 < arguments.size()) {
                error = "unexpected argument " + quotedArgument(arguments[i + 1]);
            }
            break;
        }
        bool joined = false;
        // Qt's names are tried first, so a name both tables hold would go to Qt.
        if (const ToolkitOption* option = toolkitOption(argument, joined)) {
            if (given.firstToolkitOption.isEmpty()) {
                given.firstToolkitOption = argument.section(QLatin1Char('='), 0, 0);
            }
            if (option->value == ToolkitOption::Value::None || joined) {
                continue;
            }
            // Reached when the value stands in the next argument. It has to be consumed even for
            // options that noteToolkitValue ignores, or it would be refused as an unexpected
            // argument. If there is none, `error` is set and the loop condition ends the reading.
            noteToolkitValue(*option, next().value_or(QString()), line);
            continue;
        }
        std::optional<QString> value;
        const OptionEntry* entry = ownOption(argument, value, error);
        if (!error.empty()) {
            break;
        }
        if (entry == nullptr) {
            // A lone "-" is treated as an argument, not an option. An unknown option is named
            // without its value, so "--foo=1" is reported as '--foo'.
            error =
                argument.startsWith(QLatin1Char('-')) && argument.size() > 1
                    ? "unknown option " + quotedArgument(argument.section(QLatin1Char('='), 0, 0))
                    : "unexpected argument " + quotedArgument(argument);
            break;
        }
        // This also refuses an empty joined value, as in "--help=".
        if (entry->valueName == nullptr && value) {
            error = "option " + quotedArgument(dashed(*entry).c_str()) + " takes no value";
            break;
        }
        if (entry->valueName != nullptr && !value) {
            value = next();
        } else if (!value) {
            // An engaged but empty value marks the option as given; leaving it absent would lose
            // the option.
            value = QString();
        }
        // `entry` points into kOptions itself, so the subtraction gives its index. ownOption must
        // therefore return addresses in the table, not copies.
        auto& slot = given.values[static_cast<std::size_t>(entry - kOptions.data())];
        // The long name, its abbreviations and the short names share one slot, so any mix of them
        // counts as a repeat, even with equal values. The test of `error` keeps a "needs a value"
        // message from being replaced.
        if (slot && error.empty()) {
            error = dashed(*entry) + " is given more than once";
        }
        slot = value;
    }
    return given;
}

// A whole number in the option's range, or an error naming both.
std::optional<std::uint64_t> wholeNumber(const OptionEntry& option, const QString& text,
                                         std::string& error) {
    const QByteArray bytes = text.toUtf8();
    std::uint64_t value = 0;
    const auto [end, status] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // from_chars skips no blanks and takes no sign for an unsigned type, so " 5", "+5" and "-1"
    // fail. "5x" stops before the end, and a number beyond 64 bits comes back with an error
    // status. Leading zeros are accepted: "007" is 7.
    if (status != std::errc() || end != bytes.data() + bytes.size() || bytes.isEmpty() ||
        value < option.minimum || value > option.maximum) {
        const std::string other =
            option.otherValue == nullptr ? "" : std::string(" or ") + option.otherValue;
        error = dashed(option) + " takes a whole number from " + std::to_string(option.minimum) +
                " to " + std::to_string(option.maximum) + other + ", not " + quotedArgument(text);
        return std::nullopt;
    }
    return value;
}

// --efficiency: a slider's whole number, or the one other value the
// settings dialog holds.
std::optional<float> efficiencyValue(const QString& value, std::string& error) {
    const OptionEntry& option = kOptions[EfficiencyOption];
    // The match is on the text, not the number: with 18.5 as the other value, "18.50" goes on to
    // wholeNumber and is refused at the point. The table's efficiency entry has to carry an
    // otherValue, which is used here without a null check.
    if (value == QLatin1String(option.otherValue)) {
        // from_chars: the same in every locale.
        const std::string_view other(option.otherValue);
        float held = 0.0f;
        std::from_chars(other.data(), other.data() + other.size(), held);
        return held;
    }
    const auto number = wholeNumber(option, value, error);
    return number ? std::optional<float>(static_cast<float>(*number)) : std::nullopt;
}

// A setting's value, or its comma list of values: one value goes to
// `single`, two or more to `list`.
template <typename T, typename Read>
void settingValues(const GivenOptions& given, OptionId id, std::optional<T>& single,
                   std::vector<T>& list, std::string& error, Read read) {
    const auto& value = given.values[static_cast<std::size_t>(id)];
    // An earlier error makes this a no-op, so readValues can call it for one setting after another
    // without testing in between.
    if (!error.empty() || !value) {
        return;
    }
    const QStringList items = value->split(QLatin1Char(','));
    std::vector<T> values;
    for (const QString& item : items) {
        // "300," splits into "300" and an empty item and is refused here. A wholly empty value is
        // a single item and goes to `read`, whose message names the range.
        if (items.size() > 1 && item.isEmpty()) {
            error = dashed(kOptions[id]) + " takes a list of values without an empty one, not " +
                    quotedArgument(*value);
            return;
        }
        const std::optional<T> one = read(item);
        // `read` has already set the error; neither `single` nor `list` is touched, so no
        // half-read list is left behind.
        if (!one) {
            return;
        }
        values.push_back(*one);
    }
    // split returns at least one item, so there is a value here. "100" sets `single`; "100,200"
    // fills `list` and leaves `single` empty, which is how later code tells the two apart. Equal
    // values are not merged: "100,100" is a list of two.
    if (values.size() == 1) {
        single = values.front();
    } else {
        list = std::move(values);
    }
}

// The options' values, each checked against its range.
void readValues(const GivenOptions& given, CommandLine& line, std::string& error) {
    // Reads one slot, or gives nothing if it is empty or an error is already set. Errors therefore
    // follow the order of the calls below, not the order of the arguments.
    const auto number = [&](OptionId id) -> std::optional<std::uint64_t> {
        const auto& value = given.values[static_cast<std::size_t>(id)];
        if (!error.empty() || !value) {
            return std::nullopt;
        }
        return wholeNumber(kOptions[static_cast<std::size_t>(id)], *value, error);
    };
    // The cast to int relies on the table's maximum for the option fitting an int, since
    // wholeNumber checks against that maximum alone.
    const auto small = [&](OptionId id) -> std::optional<int> {
        const auto value = number(id);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };

    const auto smallValue = [&](OptionId id) {
        // `id` is captured by value because it is a parameter of the outer lambda and is gone by
        // the time the reader is called.
        return [&, id](const QString& item) -> std::optional<int> {
            const auto value = wholeNumber(kOptions[static_cast<std::size_t>(id)], item, error);
            return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
        };
    };

    line.seed = number(SeedOption);
    CommandLine::SideBySide& lists = line.sideBySide;
    settingValues(given, JackpotOption, line.jackpot, lists.jackpot, error,
                  smallValue(JackpotOption));
    settingValues(given, ReachOption, line.reach, lists.reach, error, smallValue(ReachOption));
    settingValues(given, EfficiencyOption, line.efficiency, lists.efficiency, error,
                  [&](const QString& item) { return efficiencyValue(item, error); });
    line.speed = small(SpeedOption);
    // Giving --simulate is what changes the mode; checkCombination and checkRunFiles depend on it,
    // so they run after this.
    if (const auto games = number(SimulateOption)) {
        line.mode = CommandLine::Mode::Simulate;
        line.games = static_cast<std::int64_t>(*games);
    }
    line.runs = small(RunsOption).value_or(line.runs);
    // The unsigned number becomes a signed one in these assignments, so the table's maximum for
    // both options has to stay within std::int64_t.
    line.budget = number(BudgetOption);
    line.target = number(TargetOption);
    line.jobs = small(JobsOption);
    if (const auto& format = given.values[FormatOption]; error.empty() && format) {
        if (*format == QLatin1String("text")) {
            line.format = ReportFormat::Text;
        } else if (*format == QLatin1String("json")) {
            line.format = ReportFormat::Json;
        } else if (*format == QLatin1String("csv")) {
            line.format = ReportFormat::Csv;
        } else {
            error = "--format takes text, json or csv, not " + quotedArgument(*format);
        }
    }
    line.history = given.values[HistoryOption].has_value();
    // In CommandLine an empty file name stands for an option not given.
    line.saveFile = given.values[SaveOption].value_or(QString());
    line.resumeFile = given.values[ResumeOption].value_or(QString());
    line.recordFile = given.values[RecordOption].value_or(QString());
    for (const OptionId id : {SaveOption, ResumeOption, RecordOption}) {
        // Looks at the slots, because in `line` an empty name and a missing option are the same;
        // without this, "--save=" would be silently ignored.
        if (error.empty() && given.values[id] && given.values[id]->isEmpty()) {
            error = dashed(kOptions[id]) + " takes a file name, not an empty one";
        }
    }
}

// The run files' options against the others.
void checkRunFiles(const CommandLine& line, std::string& error) {
    // The first conflict that holds is the one reported. --resume together with --record passes
    // these checks: the window can go on with one run and keep it.
    if (line.seed && !line.resumeFile.isEmpty()) {
        error = "--seed cannot be used with --resume: the run goes on from its own generator";
    } else if (!line.saveFile.isEmpty() && line.runs > 1) {
        error = "--save keeps one run, so it cannot be used with --runs";
    } else if (!line.resumeFile.isEmpty() && line.runs > 1) {
        error = "--resume goes on with one run, so it cannot be used with --runs";
    } else if (!line.recordFile.isEmpty() && line.mode == CommandLine::Mode::Simulate) {
        error = "--record keeps the window's run; with --simulate use --save";
    } else if (!line.saveFile.isEmpty() && line.sideBySide.any()) {
        error = "--save keeps one run, so its settings take one value each, not a list";
    } else if (!line.resumeFile.isEmpty() && line.sideBySide.any()) {
        error = "--resume goes on with one run, so its settings take one value each, not a list";
    }
}

// Options of the simulation without it, and the window's with it.
void checkCombination(const GivenOptions& given, const CommandLine& line, std::string& error) {
    const bool simulate = line.mode == CommandLine::Mode::Simulate;
    // With --simulate the loop body does not run. Without it, the first offending option in table
    // order is named, whatever the order on the line.
    for (std::size_t id = 0; id < kOptions.size() && !simulate; ++id) {
        if (kOptions[id].simulationOnly && given.values[id]) {
            error = dashed(kOptions[id]) + " needs --simulate";
            return;
        }
    }
    const CommandLine::SideBySide& lists = line.sideBySide;
    for (const auto& [id, listed] : {std::pair{JackpotOption, !lists.jackpot.empty()},
                                     std::pair{ReachOption, !lists.reach.empty()},
                                     std::pair{EfficiencyOption, !lists.efficiency.empty()}}) {
        if (listed && !simulate) {
            error =
                dashed(kOptions[id]) + " takes one value for the window; a list needs --simulate";
            return;
        }
    }
    // The window's planner holds twelve digits of yen.
    for (const auto& [id, yen] : {std::pair{BudgetOption, line.budget},
                                  std::pair{TargetOption, line.target}}) {
        // The limit is the window's alone; with --simulate the range already checked in readValues
        // is what holds.
        if (!simulate && yen && *yen > kMostPlanYen) {
            error = dashed(kOptions[id]) + " takes at most " + std::to_string(kMostPlanYen) +
                    " yen for the window";
            return;
        }
    }
    if (simulate && !given.firstToolkitOption.isEmpty()) {
        error = quotedArgument(given.firstToolkitOption) + " is an option of the window, not of "
                                                           "--simulate";
    }
}

} // namespace

// What is wrong with the line's budget and target for a run standing with
// `ballsHeld` balls, in one line; empty when nothing is.
std::string linesProblem(const CommandLine& line, const RunStanding& standing) {
    // The caller supplies the standing, so the same line can be fine for a fresh run and refused
    // for a resumed one. `games` is 0 when the line does not simulate.
    const std::optional<PlanFault> fault =
        planFault(standing, SessionPlan{line.budget, line.target, line.games});
    if (!fault) {
        return {};
    }
    const std::string balance = std::to_string(balanceOf(standing.ballsHeld));
    switch (*fault) {
    case PlanFault::BudgetNotPositive:
        return "--budget takes a loss of 1 yen or more";
    case PlanFault::BudgetAlreadySpent:
        // Reading the optional here, and the target below, relies on planFault reporting these
        // faults just when the amount was given.
        return "--budget " + std::to_string(*line.budget) + " is already lost: the run's balance is " +
               balance + " yen";
    case PlanFault::TargetBelowBalance:
        return "--target " + std::to_string(*line.target) + " is below the run's balance of " +
               balance + " yen";
    case PlanFault::LineTooFar:
        return "--budget and --target take at most " + std::to_string(kFarthestLine) + " yen";
    case PlanFault::GamesOutOfRange:
        return "--simulate takes at most " + std::to_string(kMostSessionGames) +
               " games with --budget or --target";
    }
    // An empty string means no problem, so a new PlanFault without a case above would pass as a
    // good line.
    return {};
}

// When `error` is set, `line` may be partly filled, so callers look at the error first.
ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    ParsedCommandLine parsed;
    std::string& error = parsed.error;
    const GivenOptions given = readOptions(arguments, parsed.line, error);
    if (!error.empty()) {
        return parsed;
    }
    // Help and version are settled before the values are read: "--help --seed abc" shows the help,
    // while an unknown option has already failed in readOptions. With both given, help wins.
    if (given.values[HelpOption]) {
        parsed.line.mode = CommandLine::Mode::Help;
        return parsed;
    }
    if (given.values[VersionOption]) {
        parsed.line.mode = CommandLine::Mode::Version;
        return parsed;
    }
    readValues(given, parsed.line, error);
    // Options that do not suit the mode are reported before conflicts between run files. Both
    // checks need every value read, so neither runs after an error.
    if (error.empty()) {
        checkCombination(given, parsed.line, error);
    }
    if (error.empty()) {
        checkRunFiles(parsed.line, error);
    }
    return parsed;
}

std::string usageError(const std::string& error) {
    return "karamerio: " + error + "\nTry 'karamerio --help' for more information.\n";
}

// The number of lines is the product of the list lengths, a missing list counting as one. Jackpots
// 100,200 and efficiencies 10,15,20 give 2 x 1 x 3 = 6 lines, starting with 100 and 10, then 100
// and 15. Without lists the result is one line.
std::vector<CommandLine> settingsCombinations(const CommandLine& line) {
    // A setting without a list is one value (perhaps none) in every combination.
    const auto choices = [](const auto& list, const auto& single) {
        // The elements have the optional type of `single`, so listed values and an absent single
        // value can share one vector type.
        std::vector<std::decay_t<decltype(single)>> values(list.begin(), list.end());
        return values.empty() ? std::vector{single} : values;
    };
    std::vector<CommandLine> lines;
    for (const auto& jackpot : choices(line.sideBySide.jackpot, line.jackpot)) {
        for (const auto& reach : choices(line.sideBySide.reach, line.reach)) {
            for (const auto& efficiency : choices(line.sideBySide.efficiency, line.efficiency)) {
                CommandLine one = line;
                // Each line starts as a full copy, so seed, runs, budget and the rest are the same
                // in all of them; the lists are cleared so that sideBySide.any() is false.
                one.sideBySide = {};
                one.jackpot = jackpot;
                one.reach = reach;
                one.efficiency = efficiency;
                lines.push_back(std::move(one));
            }
        }
    }
    return lines;
}

// Expects single values, as settingsCombinations makes them: a setting given as a list has an
// empty optional here and is left unchanged.
void applySettings(const CommandLine& line, MachineSettings& settings) {
    // The dialog's own conversion, then only the values the line names.
    MachineSettings stored = settings;
    // All slider values are converted and stored into the copy `stored`, and the named ones are
    // then copied back. Storing straight into `settings` would also write the settings the line
    // does not name.
    SliderValues values = sliderValuesFrom(settings);
    values.jackpotDenominator = line.jackpot.value_or(values.jackpotDenominator);
    values.reachDenominator = line.reach.value_or(values.reachDenominator);
    if (line.efficiency) {
        values.spinEfficiency = efficiencySliderValue(*line.efficiency);
    }
    values.speedInterval = line.speed.value_or(values.speedInterval);
    storeSliderValues(stored, values);
    if (line.jackpot) {
        settings.jackpotDenominator = stored.jackpotDenominator;
    }
    // The line holds a denominator but the setting is a probability; storeSliderValues does that
    // conversion, so the result is taken from `stored`.
    if (line.reach) {
        settings.reachProbability = stored.reachProbability;
    }
    // The comparison with floor picks the source: 20 equals its floor and takes the slider's
    // stored form, while 18.5 has floor 18 and is kept exactly, since the slider's form stands for
    // whole numbers.
    if (line.efficiency) {
        // A whole number as the slider stores it; 18.5 as the dialog holds it.
        settings.spinEfficiency = std::floor(*line.efficiency) == *line.efficiency
                                      ? stored.spinEfficiency
                                      : *line.efficiency;
    }
    if (line.speed) {
        settings.speedInterval = stored.speedInterval;
    }
}

} // namespace karamerio
