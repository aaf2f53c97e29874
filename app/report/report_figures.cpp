#include "app/report/report_figures.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/machine/number_text.h"
#include "core/simulation/balance_distribution.h"

namespace karamerio {

namespace {

// A run's counters, captioned as the window captions them, so that a report
// reads like the machine's own board.
struct Counter {
    const char* key;
    const char* caption;
    std::int64_t RunResult::*value;
};
constexpr std::array<Counter, 8> kCounters = {{
    {"games", "総回転数", &RunResult::games},
    {"frames", "フレーム数", &RunResult::frames},
    {"jackpots", "当たり回数", &RunResult::jackpots},
    {"reaches", "リーチ回数", &RunResult::reaches},
    {"balls", "持ち玉", &RunResult::balls},
    {"balance", "収支", &RunResult::balance},
    {"games_since_jackpot", "はまり回数", &RunResult::gamesSinceJackpot},
    {"longest_drought", "最大はまり回数", &RunResult::longestDrought},
}};

// A real with a fixed number of decimals; a value that rounds to zero is
// "0.0", never "-0.0".
std::string realText(double value, int decimals = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

// A count, the same for programs and people.
Figure count(const char* key, const std::string& caption, std::int64_t value) {
    return {key, Number{std::to_string(value)}, caption, std::to_string(value), {}};
}

// A real: programs get `decimals`, people one decimal or a percentage.
Figure real(const char* key, const char* caption, double value, int decimals, bool percent) {
    return {key, Number{realText(value, decimals)}, caption,
            percent ? realText(100.0 * value) + "%" : realText(value), {}};
}

Figure setting(const char* key, const char* caption, const std::string& value, bool odds) {
    return {key, Number{value}, caption, odds ? "1/" + value : value, {}};
}

std::string efficiencyText(const MachineSettings& settings) {
    std::string efficiency = numberText(static_cast<double>(settings.spinEfficiency));
    efficiency.erase(0, efficiency.find_first_not_of(' '));
    return efficiency;
}

// A merged stretch (a run of more stretches than the record keeps) has no
// settings of its own.
Figure mixed(const char* key, const char* caption) {
    return {key, Missing{}, caption, "混合", {}};
}

// One stretch of settings: where it began, its games, its settings, and its
// jackpots against what they were expected to be.
Figure stretchRow(const StretchSummary& s) {
    Figure row{"stretch", {}, "", "", {}};
    row.figures.push_back(count("first_game", "開始ゲーム", s.firstGame + 1));
    row.figures.push_back(count("games", "ゲーム数", s.games));
    if (s.merged) {
        row.figures.push_back(mixed("jackpot", "大当たり確率"));
        row.figures.push_back(mixed("reach", "リーチ発生確率"));
        row.figures.push_back(mixed("efficiency", "回転効率"));
    } else {
        row.figures.push_back(
            setting("jackpot", "大当たり確率", std::to_string(s.settings.jackpotDenominator), true));
        row.figures.push_back(setting("reach", "リーチ発生確率",
                                      std::to_string(reachSliderValue(s.settings.reachProbability)),
                                      true));
        row.figures.push_back(setting("efficiency", "回転効率", efficiencyText(s.settings), false));
    }
    if (s.jackpots < 0) {
        row.figures.push_back({"jackpots", Missing{}, "当たり回数", "-", {}});
    } else {
        row.figures.push_back(count("jackpots", "当たり回数", s.jackpots));
    }
    row.figures.push_back({"expected_jackpots", Number{realText(s.expectedJackpots, 6)}, "期待回数",
                           realText(s.expectedJackpots, 2), {}});
    return row;
}

} // namespace

ReportHead ReportFigures::head() {
    const MachineSettings& settings = request_.settings;
    const std::string efficiency = efficiencyText(settings);
    Figure block{"settings", {}, "", "", {}};
    block.figures = {
        setting("jackpot", "大当たり確率", std::to_string(settings.jackpotDenominator), true),
        setting("reach", "リーチ発生確率",
                std::to_string(reachSliderValue(settings.reachProbability)), true),
        setting("efficiency", "回転効率", efficiency, false),
    };
    RunResult shape;
    shape.games = request_.games;
    return {{block, count("games", "", request_.games)}, runFigures(shape, false), request_.runs};
}

RunRecord ReportFigures::run(const RunResult& run) {
    ++reported_;
    anyPartial_ = anyPartial_ || run.partial;
    if (!run.partial) {
        completeBalances_.push_back(run.balance);
    }
    return {runFigures(run, true), run.partial};
}

// `ofARun` false: only the shape of a run's figures, their names, without
// the laws' cost.
std::vector<Figure> ReportFigures::runFigures(const RunResult& run, bool ofARun) {
    // The seed as a string: a JSON number is a double to most readers, exact
    // only up to 2^53.
    const std::string seed = std::to_string(run.seed);
    std::vector<Figure> figures{{"seed", seed, "シード", seed, {}}};
    for (const Counter& counter : kCounters) {
        figures.push_back(count(counter.key, counter.caption, run.*counter.value));
    }
    const ExpectedFigures expected = ofARun ? expectations_.of(run) : ExpectedFigures{};
    figures.push_back(expectedBlock(run.games, expected.outlook, true));
    figures.push_back(stretchesList(expected.stretches));
    figures.push_back({"partial", run.partial, "", "", {}});
    if (request_.history) {
        figures.push_back({"history", run.history, "当たり履歴", "", {}});
    }
    return figures;
}

ReportEnd ReportFigures::end() {
    const bool stopped = anyPartial_ || reported_ < request_.runs;
    ReportEnd end{{}, stopped};
    if (request_.runs > 1) {
        // For people, what the law gives for the games asked, under the table.
        RunResult asked;
        asked.games = request_.games;
        Figure expected = expectedBlock(request_.games, expectations_.of(asked).outlook, false);
        expected.key.clear();
        end.figures.push_back(std::move(expected));
        end.figures.push_back(spreadBlock());
    }
    if (stopped) {
        end.figures.push_back(count("runs_asked", "", request_.runs));
        end.figures.push_back(
            count("runs_complete", "", static_cast<std::int64_t>(completeBalances_.size())));
    }
    end.figures.push_back({"partial", stopped, "", "", {}});
    return end;
}

// What the laws of the jackpot count and the droughts give for the games;
// for one run, also what they say of its own longest drought. People read
// "（近似）" in the heading where a figure is not exact.
Figure ReportFigures::expectedBlock(std::int64_t games, const RunOutlook& o, bool ofOneRun) {
    const BalanceOutlook& expected = o.balance;
    Figure block{"expected",
                 {},
                 "期待値（" + std::to_string(games) + " ゲーム）" + (o.exact ? "" : "（近似）"),
                 "",
                 {}};
    block.figures = {
        real("balance_mean", "収支の期待値", expected.mean, 3, false),
        count("balance_low", "収支の95%範囲", expected.low),
        count("balance_high", "", expected.high),
        {"chance_ahead", Number{realText(expected.chanceAhead, 6)}, "プラス収支の確率",
         realText(100.0 * expected.chanceAhead, 2) + "%", {}},
        {"exact", o.exact, "", "", {}},
        count("balance_p05", "収支の5%点", o.balanceLow),
        count("balance_p50", "収支の50%点", o.balanceMiddle),
        count("balance_p95", "収支の95%点", o.balanceHigh),
        {"longest_drought_chance", Number{realText(o.longestDrought.chance, 9)},
         ofOneRun ? "はまり以上の確率" : "", realText(100.0 * o.longestDrought.chance, 2) + "%", {}},
        count("longest_drought_p05", "最大はまり5%点", o.longestLow),
        count("longest_drought_p50", "最大はまり50%点", o.longestMiddle),
        count("longest_drought_p95", "最大はまり95%点", o.longestHigh),
    };
    // People read the range on one line.
    block.figures[1].shown += " .. " + std::to_string(expected.high);
    return block;
}

// The stretches of settings a run was played at; the text lists them only
// where the settings changed.
Figure ReportFigures::stretchesList(const std::vector<StretchSummary>& stretches) {
    Figure list{"stretches", Rows{}, "", "", {}};
    if (stretches.size() > 1) {
        list.caption = "設定の区間（" + std::to_string(stretches.size()) + "）";
    }
    for (const StretchSummary& s : stretches) {
        list.figures.push_back(stretchRow(s));
    }
    return list;
}

// The spread of the balance over the runs played to their end; no figures
// when none was.
Figure ReportFigures::spreadBlock() {
    const BalanceDistribution d = balanceDistribution(completeBalances_);
    std::string heading = "収支の分布（";
    if (d.runs < request_.runs) {
        heading += std::to_string(request_.runs) + " 回中 ";
    }
    Figure block{"balance", {}, heading + std::to_string(d.runs) + " 回）", "", {}};
    if (d.runs > 0) {
        block.figures = {
            real("mean", "平均", d.mean, 3, false),
            real("sd", "標準偏差", d.standardDeviation, 3, false),
            real("p5", "5%点", d.percentile5, 3, false),
            real("p50", "50%点", d.percentile50, 3, false),
            real("p95", "95%点", d.percentile95, 3, false),
            real("share_ahead", "プラス収支の割合", d.shareAhead, 6, true),
        };
    }
    return block;
}

} // namespace karamerio
