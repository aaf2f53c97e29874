#include "app/simulation_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/machine/number_text.h"
#include "core/simulation/balance_distribution.h"
#include "core/statistics/balance_outlook.h"

namespace karamerio {

namespace {

// The columns of a run. The six counters are captioned as the window
// captions them, so a report reads like the machine's own board.
struct Field {
    const char* key; // json and csv
    const char* caption;
    std::int64_t RunResult::*value;
};
constexpr std::array<Field, 8> kFields = {{
    {"games", "総回転数", &RunResult::games},
    {"frames", "フレーム数", &RunResult::frames},
    {"jackpots", "当たり回数", &RunResult::jackpots},
    {"reaches", "リーチ回数", &RunResult::reaches},
    {"balls", "持ち玉", &RunResult::balls},
    {"balance", "収支", &RunResult::balance},
    {"games_since_jackpot", "はまり回数", &RunResult::gamesSinceJackpot},
    {"longest_drought", "最大はまり回数", &RunResult::longestDrought},
}};
constexpr const char* kSeedCaption = "シード";
constexpr const char* kHistoryCaption = "当たり履歴";
constexpr const char* kPartialNote = "中断: 途中までの結果です";

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string efficiencyText(const MachineSettings& settings) {
    return trimmed(numberText(static_cast<double>(settings.spinEfficiency)));
}

// A real with a fixed number of decimals, as JSON and a table take it; a
// value that rounds to zero is "0.0", never "-0.0".
std::string realText(double value, int decimals = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string padRight(std::string_view text, std::size_t width) {
    std::string out(text);
    out.append(width - std::min(width, displayWidth(text)), ' ');
    return out;
}

std::string padLeft(std::string_view text, std::size_t width) {
    return std::string(width - std::min(width, displayWidth(text)), ' ') + std::string(text);
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// A run's counters, as the table of several runs needs them at the end.
struct RunRow {
    std::uint64_t seed = 0;
    std::array<std::int64_t, kFields.size()> values{};
    bool partial = false;
};

RunRow rowOf(const RunResult& run) {
    RunRow row;
    row.seed = run.seed;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        row.values[i] = run.*kFields[i].value;
    }
    row.partial = run.partial;
    return row;
}

// A file with no name in TMPDIR (or /tmp), gone with the program whatever
// happens; nullptr when none can be made.
std::FILE* unnamedFile() {
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && *folder != 0) {
        const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            if (std::FILE* file = ::fdopen(fd, "w+b")) {
                return file;
            }
            ::close(fd);
        }
    }
    return std::tmpfile();
}

// Text that has to wait for the end of the report, kept in an unnamed
// temporary file rather than in memory; in memory only when no such file
// can be made.
class Spool {
public:
    Spool() : file_(unnamedFile()) {}
    ~Spool() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void append(std::string_view text) {
        if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            memory_.append(text);
        }
    }
    void copyTo(std::ostream& out) {
        if (file_ != nullptr && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0) {
            std::array<char, 1 << 16> buffer;
            std::size_t read = 0;
            while ((read = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
                out.write(buffer.data(), static_cast<std::streamsize>(read));
            }
        }
        out << memory_;
    }

private:
    std::FILE* file_;
    std::string memory_;
};

// What the exact law of the jackpot count says about a run's balance after
// its games, the same figures as the data window's; computed once for each
// number of games the runs played.
class Expectations {
public:
    explicit Expectations(const MachineSettings& settings) : settings_(settings) {}
    const BalanceOutlook& of(std::int64_t games) {
        const auto it = known_.find(games);
        return it != known_.end()
                   ? it->second
                   : known_.emplace(games, outlookOf(settings_, games)).first->second;
    }

private:
    MachineSettings settings_;
    std::map<std::int64_t, BalanceOutlook> known_;
};

} // namespace

struct ReportWriter::Parts {
    Parts(std::ostream& output, ReportFormat reportFormat, const SimulationRequest& simulation)
        : out(output), format(reportFormat), request(simulation),
          expectations(simulation.settings) {}

    std::ostream& out;
    ReportFormat format;
    const SimulationRequest& request;
    bool begun = false;
    int reported = 0;
    bool anyPartial = false;
    std::vector<std::int64_t> completeBalances; // of the runs played to their end
    std::vector<RunRow> rows;                   // the text table of several runs
    std::unique_ptr<Spool> history;             // its history section, meanwhile
    Expectations expectations;

    bool severalRuns() const { return request.runs > 1; }
    bool stopped() const { return anyPartial || reported < request.runs; }

    void captionLine(std::string_view caption, const std::string& value) {
        constexpr std::size_t kCaptionWidth = 18;
        out << padRight(caption, kCaptionWidth) << value << '\n';
    }

    void begin();
    void add(const RunResult& run);
    void finish();

    void beginText();
    void addText(const RunResult& run);
    void finishText();
    void writeTable();
    void writeSpread();
    void writeExpected(std::int64_t games);
    void addJson(const RunResult& run);
    void finishJson();
    void addCsv(const RunResult& run);
};

// Written with the first run (or at the end, when none was played), so that
// a progress line on the terminal comes before the report, not inside it.
void ReportWriter::Parts::begin() {
    if (begun) {
        return;
    }
    begun = true;
    switch (format) {
    case ReportFormat::Text:
        beginText();
        break;
    case ReportFormat::Json:
        out << "{\"settings\":{\"jackpot\":" << request.settings.jackpotDenominator
            << ",\"reach\":" << reachSliderValue(request.settings.reachProbability)
            << ",\"efficiency\":" << efficiencyText(request.settings)
            << "},\"games\":" << request.games << ",\"runs\":[";
        break;
    case ReportFormat::Csv:
        out << "seed";
        for (const Field& field : kFields) {
            out << ',' << field.key;
        }
        out << ",expected_balance_mean,expected_balance_low,expected_balance_high,"
               "expected_chance_ahead,partial"
            << (request.history ? ",history" : "") << '\n';
        break;
    }
}

void ReportWriter::Parts::add(const RunResult& run) {
    begin();
    switch (format) {
    case ReportFormat::Text:
        addText(run);
        break;
    case ReportFormat::Json:
        addJson(run);
        break;
    case ReportFormat::Csv:
        addCsv(run);
        break;
    }
    ++reported;
    anyPartial = anyPartial || run.partial;
    if (!run.partial) {
        completeBalances.push_back(run.balance);
    }
}

void ReportWriter::Parts::finish() {
    begin();
    switch (format) {
    case ReportFormat::Text:
        finishText();
        break;
    case ReportFormat::Json:
        finishJson();
        break;
    case ReportFormat::Csv:
        break;
    }
}

void ReportWriter::Parts::beginText() {
    captionLine("大当たり確率", "1/" + std::to_string(request.settings.jackpotDenominator));
    captionLine("リーチ発生確率",
                "1/" + std::to_string(reachSliderValue(request.settings.reachProbability)));
    captionLine("回転効率", efficiencyText(request.settings));
    out << '\n';
    if (severalRuns() && request.history) {
        history = std::make_unique<Spool>();
    }
}

void ReportWriter::Parts::addText(const RunResult& run) {
    if (!severalRuns()) {
        // One column of values, then the history under it.
        captionLine(kSeedCaption, std::to_string(run.seed));
        for (const Field& field : kFields) {
            captionLine(field.caption, std::to_string(run.*field.value));
        }
        writeExpected(run.games);
        if (request.history) {
            out << '\n' << kHistoryCaption << '\n';
            for (const std::string& entry : run.history) {
                out << entry << '\n';
            }
        }
        return;
    }
    rows.push_back(rowOf(run));
    if (history) {
        std::string lines = std::string("\n") + kHistoryCaption + "（" + kSeedCaption + ' ' +
                            std::to_string(run.seed) + "）\n";
        for (const std::string& entry : run.history) {
            lines += entry;
            lines += '\n';
        }
        history->append(lines);
    }
}

void ReportWriter::Parts::finishText() {
    if (severalRuns()) {
        writeTable();
        writeExpected(request.games);
        writeSpread();
        if (history) {
            history->copyTo(out);
        }
    }
    if (stopped()) {
        out << '\n' << kPartialNote << (severalRuns() ? "（* の回）" : "") << '\n';
    }
}

// One row a run, each column as wide as its caption or its values.
void ReportWriter::Parts::writeTable() {
    std::vector<std::size_t> widths;
    widths.push_back(displayWidth(kSeedCaption));
    for (const Field& field : kFields) {
        widths.push_back(displayWidth(field.caption));
    }
    for (const RunRow& row : rows) {
        widths[0] = std::max(widths[0], std::to_string(row.seed).size());
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            widths[i + 1] = std::max(widths[i + 1], std::to_string(row.values[i]).size());
        }
    }
    out << padLeft(kSeedCaption, widths[0]);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        out << "  " << padLeft(kFields[i].caption, widths[i + 1]);
    }
    out << '\n';
    for (const RunRow& row : rows) {
        out << padLeft(std::to_string(row.seed), widths[0]);
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            out << "  " << padLeft(std::to_string(row.values[i]), widths[i + 1]);
        }
        out << (row.partial ? "  *" : "") << '\n';
    }
}

// The expected block: what the law of the jackpot count gives for the games.
void ReportWriter::Parts::writeExpected(std::int64_t games) {
    const BalanceOutlook& expected = expectations.of(games);
    out << '\n' << "期待値（" << games << " ゲーム）" << '\n';
    captionLine("収支の期待値", realText(expected.mean));
    captionLine("収支の95%範囲",
                std::to_string(expected.low) + " .. " + std::to_string(expected.high));
    captionLine("プラス収支の確率", realText(100.0 * expected.chanceAhead, 2) + "%");
}

// The spread of the balance over the runs played to their end.
void ReportWriter::Parts::writeSpread() {
    const BalanceDistribution d = balanceDistribution(completeBalances);
    out << '\n' << "収支の分布（";
    if (d.runs < request.runs) {
        out << request.runs << " 回中 ";
    }
    out << d.runs << " 回）" << '\n';
    if (d.runs == 0) {
        return;
    }
    captionLine("平均", realText(d.mean));
    captionLine("標準偏差", realText(d.standardDeviation));
    captionLine("5%点", realText(d.percentile5));
    captionLine("50%点", realText(d.percentile50));
    captionLine("95%点", realText(d.percentile95));
    captionLine("プラス収支の割合", realText(100.0 * d.shareAhead) + "%");
}

void ReportWriter::Parts::addJson(const RunResult& run) {
    // The seed as a string: a JSON number is a double to most readers, exact
    // only up to 2^53.
    out << (reported > 0 ? "," : "") << "{\"seed\":\"" << run.seed << '"';
    for (const Field& field : kFields) {
        out << ",\"" << field.key << "\":" << run.*field.value;
    }
    const BalanceOutlook& expected = expectations.of(run.games);
    out << ",\"expected\":{\"balance_mean\":" << realText(expected.mean, 3)
        << ",\"balance_low\":" << expected.low << ",\"balance_high\":" << expected.high
        << ",\"chance_ahead\":" << realText(expected.chanceAhead, 6) << '}';
    out << ",\"partial\":" << (run.partial ? "true" : "false");
    if (request.history) {
        out << ",\"history\":[";
        for (std::size_t i = 0; i < run.history.size(); ++i) {
            out << (i > 0 ? "," : "") << jsonString(run.history[i]);
        }
        out << ']';
    }
    out << '}';
}

void ReportWriter::Parts::finishJson() {
    out << ']';
    const BalanceDistribution d = balanceDistribution(completeBalances);
    if (severalRuns() && d.runs > 0) {
        out << ",\"balance\":{\"mean\":" << realText(d.mean, 3)
            << ",\"sd\":" << realText(d.standardDeviation, 3)
            << ",\"p5\":" << realText(d.percentile5, 3)
            << ",\"p50\":" << realText(d.percentile50, 3)
            << ",\"p95\":" << realText(d.percentile95, 3)
            << ",\"share_ahead\":" << realText(d.shareAhead, 6) << '}';
    }
    if (stopped()) {
        out << ",\"runs_asked\":" << request.runs << ",\"runs_complete\":" << d.runs;
    }
    out << ",\"partial\":" << (stopped() ? "true" : "false") << "}\n";
}

void ReportWriter::Parts::addCsv(const RunResult& run) {
    out << run.seed;
    for (const Field& field : kFields) {
        out << ',' << run.*field.value;
    }
    const BalanceOutlook& expected = expectations.of(run.games);
    out << ',' << realText(expected.mean, 3) << ',' << expected.low << ',' << expected.high << ','
        << realText(expected.chanceAhead, 6);
    out << ',' << (run.partial ? 1 : 0);
    if (request.history) {
        // The lines hold spaces and brackets, never a quote or ';'.
        out << ",\"";
        for (std::size_t i = 0; i < run.history.size(); ++i) {
            out << (i > 0 ? ";" : "") << run.history[i];
        }
        out << '"';
    }
    out << '\n';
}

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format, const SimulationRequest& request)
    : parts_(std::make_unique<Parts>(out, format, request)) {}

ReportWriter::~ReportWriter() = default;

bool ReportWriter::add(const RunResult& run) {
    parts_->add(run);
    return parts_->out.good();
}

void ReportWriter::finish() {
    parts_->finish();
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ++width;
        } else if (byte >= 0xC0) { // the lead byte of a wide character
            width += 2;
        }
    }
    return width;
}

void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results) {
    ReportWriter writer(out, format, request);
    for (const RunResult& run : results) {
        writer.add(run);
    }
    writer.finish();
}

} // namespace karamerio
