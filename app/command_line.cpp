#include "app/command_line.h"

#include <QCommandLineParser>

#include <charconv>
#include <vector>

#include "app/option_table.h"

namespace karamerio {

namespace {

std::string dashed(const OptionEntry& option) {
    return std::string("--") + option.name;
}

// A whole number in the option's range, or an error naming both.
std::optional<std::uint64_t> wholeNumber(const OptionEntry& option, const QString& text,
                                         std::string& error) {
    const QByteArray bytes = text.toUtf8();
    std::uint64_t value = 0;
    const auto [end, status] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (status != std::errc() || end != bytes.data() + bytes.size() || bytes.isEmpty() ||
        value < option.minimum || value > option.maximum) {
        error = dashed(option) + " takes a whole number from " + std::to_string(option.minimum) +
                " to " + std::to_string(option.maximum) + ", not '" + bytes.toStdString() + "'";
        return std::nullopt;
    }
    return value;
}

// Qt's option of this argument, if it is one (one dash or two).
const ToolkitOption* toolkitOption(const QString& argument) {
    if (!argument.startsWith(QLatin1Char('-'))) {
        return nullptr;
    }
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const ToolkitOption& option : kToolkitOptions) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& allArguments) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.line;

    // Qt's own options are left for the application object.
    QStringList arguments;
    for (qsizetype i = 0; i < allArguments.size(); ++i) {
        const ToolkitOption* option = toolkitOption(allArguments[i]);
        if (option == nullptr) {
            arguments << allArguments[i];
            continue;
        }
        if (option->takesValue) {
            if (++i == allArguments.size()) {
                parsed.error = "Missing value after '" + allArguments[i - 1].toStdString() + "'.";
                return parsed;
            }
            if (QLatin1String(option->name) == QLatin1String("platform")) {
                line.toolkitPlatform = allArguments[i];
            } else if (QLatin1String(option->name) == QLatin1String("display")) {
                line.toolkitDisplay = allArguments[i];
            }
        }
    }

    QCommandLineParser parser;
    std::vector<QCommandLineOption> options;
    for (const OptionEntry& entry : kOptions) {
        QStringList names{QString::fromLatin1(entry.name)};
        if (entry.shortName != 0) {
            names.prepend(QString(QLatin1Char(entry.shortName)));
        }
        QCommandLineOption option(names);
        if (entry.valueName != nullptr) {
            option.setValueName(QString::fromLatin1(entry.valueName));
        }
        options.push_back(option);
        parser.addOption(option);
    }
    // The parser wants the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("karamerio")} + arguments)) {
        parsed.error = parser.errorText().toStdString();
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error = "unexpected argument '" +
                       parser.positionalArguments().first().toStdString() + "' (see --help)";
        return parsed;
    }
    for (int id = 0; id < kOptionCount; ++id) {
        const OptionEntry& entry = kOptions[static_cast<std::size_t>(id)];
        const QStringList found = parser.optionNames();
        const auto count =
            found.count(QString::fromLatin1(entry.name)) +
            (entry.shortName != 0 ? found.count(QString(QLatin1Char(entry.shortName))) : 0);
        if (count > 1) {
            parsed.error = dashed(entry) + " is given more than once";
            return parsed;
        }
    }

    if (parser.isSet(options[HelpOption])) {
        line.mode = CommandLine::Mode::Help;
        return parsed;
    }
    if (parser.isSet(options[VersionOption])) {
        line.mode = CommandLine::Mode::Version;
        return parsed;
    }

    std::string& error = parsed.error;
    const auto number = [&](OptionId id) -> std::optional<std::uint64_t> {
        const QCommandLineOption& option = options[static_cast<std::size_t>(id)];
        if (!error.empty() || !parser.isSet(option)) {
            return std::nullopt;
        }
        return wholeNumber(kOptions[static_cast<std::size_t>(id)], parser.value(option), error);
    };
    const auto small = [&](OptionId id) -> std::optional<int> {
        const auto value = number(id);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };

    line.seed = number(SeedOption);
    line.jackpot = small(JackpotOption);
    line.reach = small(ReachOption);
    line.efficiency = small(EfficiencyOption);
    line.speed = small(SpeedOption);
    if (const auto games = number(SimulateOption)) {
        line.mode = CommandLine::Mode::Simulate;
        line.games = static_cast<std::int64_t>(*games);
    }
    if (const auto runs = small(RunsOption)) {
        line.runs = *runs;
    }
    line.jobs = small(JobsOption);
    if (error.empty() && parser.isSet(options[FormatOption])) {
        const QString format = parser.value(options[FormatOption]);
        if (format == QLatin1String("text")) {
            line.format = ReportFormat::Text;
        } else if (format == QLatin1String("json")) {
            line.format = ReportFormat::Json;
        } else if (format == QLatin1String("csv")) {
            line.format = ReportFormat::Csv;
        } else {
            error = "--format takes text, json or csv, not '" + format.toStdString() + "'";
        }
    }
    line.history = parser.isSet(options[HistoryOption]);
    line.saveFile = parser.value(options[SaveOption]);
    line.resumeFile = parser.value(options[ResumeOption]);
    line.recordFile = parser.value(options[RecordOption]);
    if (!error.empty()) {
        return parsed;
    }
    for (const OptionId id : {SaveOption, ResumeOption, RecordOption}) {
        if (parser.isSet(options[id]) && parser.value(options[id]).isEmpty()) {
            error = dashed(kOptions[id]) + " takes a file name, not an empty one";
            return parsed;
        }
    }
    if (line.seed && !line.resumeFile.isEmpty()) {
        error = "--seed cannot be used with --resume: the run goes on from its own generator";
        return parsed;
    }
    if (!line.saveFile.isEmpty() && line.runs > 1) {
        error = "--save keeps one run, so it cannot be used with --runs";
        return parsed;
    }
    if (!line.resumeFile.isEmpty() && line.runs > 1) {
        error = "--resume goes on with one run, so it cannot be used with --runs";
        return parsed;
    }
    if (!line.recordFile.isEmpty() && line.mode == CommandLine::Mode::Simulate) {
        error = "--record keeps the window's run; with --simulate use --save";
        return parsed;
    }

    if (line.mode != CommandLine::Mode::Simulate) {
        for (const OptionEntry& entry : kOptions) {
            if (entry.simulationOnly && parser.isSet(QString::fromLatin1(entry.name))) {
                error = dashed(entry) + " needs --simulate";
                return parsed;
            }
        }
    }
    return parsed;
}

void applySettings(const CommandLine& line, MachineSettings& settings) {
    // The dialog's own conversion, then only the values the line names.
    MachineSettings stored = settings;
    SliderValues values = sliderValuesFrom(settings);
    values.jackpotDenominator = line.jackpot.value_or(values.jackpotDenominator);
    values.reachDenominator = line.reach.value_or(values.reachDenominator);
    values.spinEfficiency = line.efficiency.value_or(values.spinEfficiency);
    values.speedInterval = line.speed.value_or(values.speedInterval);
    storeSliderValues(stored, values);
    if (line.jackpot) {
        settings.jackpotDenominator = stored.jackpotDenominator;
    }
    if (line.reach) {
        settings.reachProbability = stored.reachProbability;
    }
    if (line.efficiency) {
        settings.spinEfficiency = stored.spinEfficiency;
    }
    if (line.speed) {
        settings.speedInterval = stored.speedInterval;
    }
}

} // namespace karamerio
