#include "app/simulation_report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/machine/number_text.h"
#include "core/simulation/balance_distribution.h"
#include "core/statistics/run_outlook.h"
#include "core/statistics/run_statistics.h"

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
// happens; -1 when none can be made.
int unnamedFile() {
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && *folder != 0) {
        const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            return fd;
        }
    }
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return -1;
    }
    const int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    return fd;
}

// Text that has to wait for the end of the report, kept in an unnamed
// temporary file rather than in memory. What the file cannot take (none can
// be made, or its disk is full) waits in memory, after what it took: the
// file is written without a buffer, so a short write says exactly where the
// text that it lacks begins, and once one fails nothing more goes there.
class Spool {
public:
    Spool() : fd_(unnamedFile()) {}
    ~Spool() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void append(std::string_view text) {
        while (fd_ >= 0 && memory_.empty() && !text.empty()) {
            const ssize_t written = ::write(fd_, text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            stored_ += written;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        memory_.append(text);
    }
    void copyTo(std::ostream& out) {
        std::array<char, 1 << 16> buffer;
        off_t offset = 0;
        while (fd_ >= 0 && offset < stored_) {
            const ssize_t read = ::pread(fd_, buffer.data(), buffer.size(), offset);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read <= 0) {
                // What was stored cannot be read back: the report would lack it.
                out.setstate(std::ios::badbit);
                return;
            }
            out.write(buffer.data(), read);
            offset += read;
        }
        out << memory_;
    }

private:
    int fd_;
    off_t stored_ = 0; // bytes in the file
    std::string memory_;
};

// What the exact laws of the jackpot count and the droughts say about a run
// after its games, the same figures as the data window's. A run kept whole
// was played at the stretches of its record; the others at the request's
// settings, whose figures that depend only on the games are computed once
// for each number of games the runs played.
struct ExpectedBlock {
    RunOutlook outlook;
    std::vector<StretchSummary> stretches;
};

class Expectations {
public:
    Expectations(const MachineSettings& settings, const RunStatistics* record)
        : settings_(settings), record_(record) {}

    ExpectedBlock of(const RunResult& run) {
        if (record_ != nullptr) {
            return ofRecord(run);
        }
        const OddsHistory odds = oddsOf(run.games);
        auto it = known_.find(run.games);
        if (it == known_.end()) {
            it = known_.emplace(run.games, runOutlook(odds, factsOf(run), true)).first;
        }
        ExpectedBlock block{it->second, {}};
        // What depends on the run's own jackpots and droughts.
        block.outlook.atLeastTheseJackpots = jackpotLawOf(odds).atLeast(run.jackpots);
        block.outlook.longestDrought = DroughtLaw(odds).atLeast(run.longestDrought);
        const GameExpectation game = expectationOf(settings_);
        block.stretches.push_back({0, run.games, false, settings_, run.jackpots,
                                   static_cast<double>(run.games) * game.jackpotProbability});
        return block;
    }

private:
    // The record follows the counters one game behind: the run's last game,
    // played at the settings in force, is added to it here.
    ExpectedBlock ofRecord(const RunResult& run) const {
        const ExpectationLedger& ledger = record_->expectations();
        const std::int64_t unrecorded = std::max<std::int64_t>(0, run.games - ledger.games());
        const GameExpectation now = expectationOf(settings_);
        OddsHistory odds = ledger.oddsUpTo(ledger.games());
        std::vector<StretchSummary> stretches = ledger.summaries();
        if (unrecorded > 0) {
            odds.played.push_back({unrecorded, now.jackpotProbability});
            const std::int64_t jackpots = run.jackpots - record_->jackpots();
            if (stretches.empty() || stretches.back().merged ||
                !sameExpectation(stretches.back().settings, settings_)) {
                stretches.push_back({ledger.games(), 0, false, settings_, 0, 0});
            }
            stretches.back().games += unrecorded;
            stretches.back().jackpots += stretches.back().jackpots < 0 ? 0 : jackpots;
            stretches.back().expectedJackpots +=
                static_cast<double>(unrecorded) * now.jackpotProbability;
        }
        const RunFacts facts{
            run.jackpots,
            std::max({record_->droughts().longest(), record_->openDrought() + unrecorded,
                      run.longestDrought}),
            static_cast<std::int64_t>(std::llround(ledger.totals().ballsBooked)) +
                unrecorded * ballsBookedPerGame(settings_.spinEfficiency)};
        return {runOutlook(odds, facts, true), std::move(stretches)};
    }

    OddsHistory oddsOf(std::int64_t games) const {
        OddsHistory odds;
        odds.played.push_back({games, expectationOf(settings_).jackpotProbability});
        return odds;
    }
    RunFacts factsOf(const RunResult& run) const {
        return {run.jackpots, run.longestDrought,
                run.games * ballsBookedPerGame(settings_.spinEfficiency)};
    }

    MachineSettings settings_;
    const RunStatistics* record_;
    std::map<std::int64_t, RunOutlook> known_;
};

} // namespace

struct ReportWriter::Parts {
    Parts(std::ostream& output, ReportFormat reportFormat, const SimulationRequest& simulation,
          const RunStatistics* record)
        : out(output), format(reportFormat), request(simulation),
          expectations(simulation.settings, record) {}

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
    void writeExpected(const RunResult& run, bool ofOneRun);
    void writeStretches(const std::vector<StretchSummary>& stretches);
    void addJson(const RunResult& run);
    void writeJsonStretches(const std::vector<StretchSummary>& stretches);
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
               "expected_chance_ahead,expected_exact,expected_balance_p05,expected_balance_p50,"
               "expected_balance_p95,expected_longest_drought_chance,"
               "expected_longest_drought_p05,expected_longest_drought_p50,"
               "expected_longest_drought_p95,partial"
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
        writeExpected(run, true);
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
        RunResult asked;
        asked.games = request.games;
        writeExpected(asked, false);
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

// The expected block: what the laws of the jackpot count and the droughts
// give for the games; for one run also what they say of its own longest
// drought, and the stretches of settings it was played at.
void ReportWriter::Parts::writeExpected(const RunResult& run, bool ofOneRun) {
    const ExpectedBlock block = expectations.of(run);
    const RunOutlook& o = block.outlook;
    const BalanceOutlook& expected = o.balance;
    out << '\n' << "期待値（" << run.games << " ゲーム）" << (o.exact ? "" : "（近似）") << '\n';
    captionLine("収支の期待値", realText(expected.mean));
    captionLine("収支の95%範囲",
                std::to_string(expected.low) + " .. " + std::to_string(expected.high));
    captionLine("プラス収支の確率", realText(100.0 * expected.chanceAhead, 2) + "%");
    captionLine("収支の5%点", std::to_string(o.balanceLow));
    captionLine("収支の50%点", std::to_string(o.balanceMiddle));
    captionLine("収支の95%点", std::to_string(o.balanceHigh));
    captionLine("最大はまり5%点", std::to_string(o.longestLow));
    captionLine("最大はまり50%点", std::to_string(o.longestMiddle));
    captionLine("最大はまり95%点", std::to_string(o.longestHigh));
    if (ofOneRun) {
        captionLine("はまり以上の確率", realText(100.0 * o.longestDrought.chance, 2) + "%");
        if (block.stretches.size() > 1) {
            writeStretches(block.stretches);
        }
    }
}

// One line a stretch of settings: where it began, its games, its settings,
// and its jackpots against what they were expected to be.
void ReportWriter::Parts::writeStretches(const std::vector<StretchSummary>& stretches) {
    out << '\n' << "設定の区間（" << stretches.size() << "）" << '\n';
    out << "開始ゲーム  ゲーム数  大当たり確率  リーチ発生確率  回転効率  当たり回数  期待回数"
        << '\n';
    for (const StretchSummary& s : stretches) {
        const std::string jackpot =
            s.merged ? "混合" : "1/" + std::to_string(s.settings.jackpotDenominator);
        const std::string reach =
            s.merged ? "混合" : "1/" + std::to_string(reachSliderValue(s.settings.reachProbability));
        const std::string efficiency = s.merged ? "混合" : efficiencyText(s.settings);
        out << padLeft(std::to_string(s.firstGame + 1), 10) << "  "
            << padLeft(std::to_string(s.games), 8) << "  " << padLeft(jackpot, 12) << "  "
            << padLeft(reach, 14) << "  " << padLeft(efficiency, 8) << "  "
            << padLeft(s.jackpots < 0 ? "-" : std::to_string(s.jackpots), 10) << "  "
            << padLeft(realText(s.expectedJackpots, 2), 8) << '\n';
    }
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
    const ExpectedBlock block = expectations.of(run);
    const RunOutlook& o = block.outlook;
    const BalanceOutlook& expected = o.balance;
    out << ",\"expected\":{\"balance_mean\":" << realText(expected.mean, 3)
        << ",\"balance_low\":" << expected.low << ",\"balance_high\":" << expected.high
        << ",\"chance_ahead\":" << realText(expected.chanceAhead, 6)
        << ",\"exact\":" << (o.exact ? "true" : "false") << ",\"balance_p05\":" << o.balanceLow
        << ",\"balance_p50\":" << o.balanceMiddle << ",\"balance_p95\":" << o.balanceHigh
        << ",\"longest_drought_chance\":" << realText(o.longestDrought.chance, 9)
        << ",\"longest_drought_p05\":" << o.longestLow
        << ",\"longest_drought_p50\":" << o.longestMiddle
        << ",\"longest_drought_p95\":" << o.longestHigh << '}';
    writeJsonStretches(block.stretches);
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

// A merged stretch (a run of more stretches than the record keeps) has no
// settings of its own: null.
void ReportWriter::Parts::writeJsonStretches(const std::vector<StretchSummary>& stretches) {
    out << ",\"stretches\":[";
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const StretchSummary& s = stretches[i];
        out << (i > 0 ? "," : "") << "{\"first_game\":" << s.firstGame + 1
            << ",\"games\":" << s.games;
        if (s.merged) {
            out << ",\"jackpot\":null,\"reach\":null,\"efficiency\":null";
        } else {
            out << ",\"jackpot\":" << s.settings.jackpotDenominator
                << ",\"reach\":" << reachSliderValue(s.settings.reachProbability)
                << ",\"efficiency\":" << efficiencyText(s.settings);
        }
        out << ",\"jackpots\":" << (s.jackpots < 0 ? "null" : std::to_string(s.jackpots))
            << ",\"expected_jackpots\":" << realText(s.expectedJackpots, 6) << '}';
    }
    out << ']';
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
    const RunOutlook o = expectations.of(run).outlook;
    const BalanceOutlook& expected = o.balance;
    out << ',' << realText(expected.mean, 3) << ',' << expected.low << ',' << expected.high << ','
        << realText(expected.chanceAhead, 6) << ',' << (o.exact ? 1 : 0) << ',' << o.balanceLow
        << ',' << o.balanceMiddle << ',' << o.balanceHigh << ','
        << realText(o.longestDrought.chance, 9) << ',' << o.longestLow << ',' << o.longestMiddle
        << ',' << o.longestHigh;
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

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                           const RunStatistics* record)
    : parts_(std::make_unique<Parts>(out, format, request, record)) {}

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
                 const std::vector<RunResult>& results, const RunStatistics* record) {
    ReportWriter writer(out, format, request, record);
    for (const RunResult& run : results) {
        writer.add(run);
    }
    writer.finish();
}

} // namespace karamerio
