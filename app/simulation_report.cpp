#include "app/simulation_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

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

BalanceDistribution distributionOf(const std::vector<RunResult>& results) {
    std::vector<std::int64_t> balances;
    balances.reserve(results.size());
    for (const RunResult& run : results) {
        balances.push_back(run.balance);
    }
    return balanceDistribution(std::move(balances));
}

bool anyPartial(const std::vector<RunResult>& results) {
    return std::any_of(results.begin(), results.end(),
                       [](const RunResult& r) { return r.partial; });
}

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string efficiencyText(const MachineSettings& settings) {
    return trimmed(numberText(static_cast<double>(settings.spinEfficiency)));
}

// A real with a fixed number of decimals, as JSON and a table take it.
std::string realText(double value, int decimals = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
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

// The expected block of the text report, under its own heading.
void writeExpectedText(std::ostream& out, const BalanceOutlook& expected, std::int64_t games,
                       const std::function<void(std::string_view, const std::string&)>& line) {
    out << '\n' << "期待値（" << games << " ゲーム）" << '\n';
    line("収支の期待値", realText(expected.mean));
    line("収支の95%範囲", std::to_string(expected.low) + " .. " + std::to_string(expected.high));
    line("プラス収支の確率", realText(100.0 * expected.chanceAhead, 2) + "%");
}

void writeText(std::ostream& out, const SimulationRequest& request,
               const std::vector<RunResult>& results) {
    constexpr std::size_t kCaptionWidth = 18;
    const auto line = [&](std::string_view caption, const std::string& value) {
        out << padRight(caption, kCaptionWidth) << value << '\n';
    };
    line("大当たり確率", "1/" + std::to_string(request.settings.jackpotDenominator));
    line("リーチ発生確率",
         "1/" + std::to_string(reachSliderValue(request.settings.reachProbability)));
    line("回転効率", efficiencyText(request.settings));
    out << '\n';

    if (results.size() == 1) {
        const RunResult& run = results.front();
        line(kSeedCaption, std::to_string(run.seed));
        for (const Field& field : kFields) {
            line(field.caption, std::to_string(run.*field.value));
        }
        writeExpectedText(out, outlookOf(request.settings, run.games), run.games, line);
    } else {
        // One row a run, each column as wide as its caption or its values.
        std::vector<std::size_t> widths;
        widths.push_back(displayWidth(kSeedCaption));
        for (const Field& field : kFields) {
            widths.push_back(displayWidth(field.caption));
        }
        for (const RunResult& run : results) {
            std::size_t column = 0;
            widths[column] = std::max(widths[column], std::to_string(run.seed).size());
            for (const Field& field : kFields) {
                ++column;
                widths[column] = std::max(widths[column], std::to_string(run.*field.value).size());
            }
        }
        std::size_t column = 0;
        out << padLeft(kSeedCaption, widths[column]);
        for (const Field& field : kFields) {
            out << "  " << padLeft(field.caption, widths[++column]);
        }
        out << '\n';
        for (const RunResult& run : results) {
            column = 0;
            out << padLeft(std::to_string(run.seed), widths[column]);
            for (const Field& field : kFields) {
                out << "  " << padLeft(std::to_string(run.*field.value), widths[++column]);
            }
            out << (run.partial ? "  *" : "") << '\n';
        }

        writeExpectedText(out, outlookOf(request.settings, request.games), request.games, line);
        const BalanceDistribution d = distributionOf(results);
        out << '\n' << "収支の分布（" << d.runs << " 回）" << '\n';
        line("平均", realText(d.mean));
        line("標準偏差", realText(d.standardDeviation));
        line("5%点", realText(d.percentile5));
        line("50%点", realText(d.percentile50));
        line("95%点", realText(d.percentile95));
        line("プラス収支の割合", realText(100.0 * d.shareAhead) + "%");
    }

    if (request.history) {
        for (const RunResult& run : results) {
            out << '\n' << kHistoryCaption;
            if (results.size() > 1) {
                out << "（" << kSeedCaption << ' ' << run.seed << "）";
            }
            out << '\n';
            for (const std::string& entry : run.history) {
                out << entry << '\n';
            }
        }
    }
    if (anyPartial(results)) {
        out << '\n' << kPartialNote << (results.size() > 1 ? "（* の回）" : "") << '\n';
    }
}

void writeJsonRun(std::ostream& out, const RunResult& run, bool history,
                  const BalanceOutlook& expected) {
    out << "{\"seed\":" << run.seed;
    for (const Field& field : kFields) {
        out << ",\"" << field.key << "\":" << run.*field.value;
    }
    out << ",\"expected\":{\"balance_mean\":" << realText(expected.mean, 3)
        << ",\"balance_low\":" << expected.low << ",\"balance_high\":" << expected.high
        << ",\"chance_ahead\":" << realText(expected.chanceAhead, 6) << '}';
    out << ",\"partial\":" << (run.partial ? "true" : "false");
    if (history) {
        out << ",\"history\":[";
        for (std::size_t i = 0; i < run.history.size(); ++i) {
            out << (i > 0 ? "," : "") << jsonString(run.history[i]);
        }
        out << ']';
    }
    out << '}';
}

void writeJson(std::ostream& out, const SimulationRequest& request,
               const std::vector<RunResult>& results) {
    out << "{\"settings\":{\"jackpot\":" << request.settings.jackpotDenominator
        << ",\"reach\":" << reachSliderValue(request.settings.reachProbability)
        << ",\"efficiency\":" << efficiencyText(request.settings) << "},\"games\":" << request.games
        << ",\"runs\":[";
    Expectations expectations(request.settings);
    for (std::size_t i = 0; i < results.size(); ++i) {
        out << (i > 0 ? "," : "");
        writeJsonRun(out, results[i], request.history, expectations.of(results[i].games));
    }
    out << ']';
    if (results.size() > 1) {
        const BalanceDistribution d = distributionOf(results);
        out << ",\"balance\":{\"mean\":" << realText(d.mean, 3)
            << ",\"sd\":" << realText(d.standardDeviation, 3)
            << ",\"p5\":" << realText(d.percentile5, 3)
            << ",\"p50\":" << realText(d.percentile50, 3)
            << ",\"p95\":" << realText(d.percentile95, 3)
            << ",\"share_ahead\":" << realText(d.shareAhead, 6) << '}';
    }
    out << ",\"partial\":" << (anyPartial(results) ? "true" : "false") << "}\n";
}

void writeCsv(std::ostream& out, const SimulationRequest& request,
              const std::vector<RunResult>& results) {
    out << "seed";
    for (const Field& field : kFields) {
        out << ',' << field.key;
    }
    out << ",expected_balance_mean,expected_balance_low,expected_balance_high,"
           "expected_chance_ahead,partial"
        << (request.history ? ",history" : "") << '\n';
    Expectations expectations(request.settings);
    for (const RunResult& run : results) {
        out << run.seed;
        for (const Field& field : kFields) {
            out << ',' << run.*field.value;
        }
        const BalanceOutlook& expected = expectations.of(run.games);
        out << ',' << realText(expected.mean, 3) << ',' << expected.low << ',' << expected.high
            << ',' << realText(expected.chanceAhead, 6);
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
}

} // namespace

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
    switch (format) {
    case ReportFormat::Text:
        writeText(out, request, results);
        break;
    case ReportFormat::Json:
        writeJson(out, request, results);
        break;
    case ReportFormat::Csv:
        writeCsv(out, request, results);
        break;
    }
}

} // namespace karamerio
