#include "app/report/report_figures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/machine/number_text.h"
#include "core/simulation/balance_distribution.h"
#include "core/statistics/player_figures.h"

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

ReportFigures::ReportFigures(const SimulationRequest& request,
                             const std::optional<ReportStart>& start)
    : request_(request), start_(start.value_or(ReportStart{{0, request.settings}, 0})),
      expectations_(request.settings, start_.record) {}

std::vector<Figure> ReportFigures::settingsFigures() const {
    const MachineSettings& settings = request_.settings;
    return {
        setting("jackpot", "大当たり確率", std::to_string(settings.jackpotDenominator), true),
        setting("reach", "リーチ発生確率",
                std::to_string(reachSliderValue(settings.reachProbability)), true),
        setting("efficiency", "回転効率", efficiencyText(settings), false),
    };
}

std::string ReportFigures::settingsName() const {
    std::string name;
    for (const Figure& figure : settingsFigures()) {
        name += (name.empty() ? "" : " ") + figure.shown;
    }
    return name;
}

ReportHead ReportFigures::head() {
    Figure block{"settings", {}, "", "", {}};
    block.figures = settingsFigures();
    RunResult shape;
    shape.games = request_.games;
    return {{block, count("games", "", request_.games)}, runFigures(shape, false), request_.runs};
}

RunRecord ReportFigures::run(const RunResult& run) {
    ++reported_;
    anyPartial_ = anyPartial_ || run.partial;
    if (!run.partial) {
        completeBalances_.push_back(run.balance);
        completeEndings_.push_back(run.ended);
        completeGames_.push_back(run.games - start_.gamesBefore);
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
    if (request_.lines.any()) {
        figures.push_back(endedFigure(run));
    }
    const ExpectedFigures expected = ofARun ? expectations_.of(run) : ExpectedFigures{};
    figures.push_back(expectedBlock(run.games, expected.outlook, true));
    figures.push_back(playerBlock());
    figures.push_back(stretchesList(expected.stretches));
    figures.push_back({"partial", run.partial, "", "", {}});
    if (request_.history) {
        figures.push_back({"history", run.history, "当たり履歴", "", {}});
    }
    return figures;
}

ReportEnd ReportFigures::end() {
    // Chances given up at a stop leave the report short too.
    const bool lawGivenUp = law_ && !*law_;
    const bool stopped = anyPartial_ || reported_ < request_.runs || lawGivenUp;
    ReportEnd end{{}, stopped};
    if (request_.runs > 1) {
        // For people, what the law gives for the games asked, under the table.
        RunResult asked;
        asked.games = request_.games;
        Figure expected = expectedBlock(request_.games, expectations_.of(asked).outlook, false);
        expected.key.clear();
        end.figures.push_back(std::move(expected));
        Figure player = playerBlock();
        player.key.clear();
        end.figures.push_back(std::move(player));
        end.figures.push_back(spreadBlock());
        if (request_.lines.any()) {
            end.figures.push_back(endingsBlock());
        }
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
    if (request_.lines.any()) {
        std::vector<Figure> session = sessionFigures();
        block.figures.insert(block.figures.end(), session.begin(), session.end());
    }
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

namespace karamerio {

namespace {

// A chance: programs get nine decimals, people a percentage with two.
Figure chance(const char* key, const char* caption, double value) {
    return {key, Number{realText(value, 9)}, caption, realText(100.0 * value, 2) + "%", {}};
}

// The law, given up once `stop` is set: a long one (a favourable setting
// with a budget alone over many games) must not outlast a Ctrl+C. A watcher
// turns the flag a signal sets into the law's stop request.
std::optional<SessionLaw> lawUnlessStopped(const RunStanding& standing, const SessionPlan& plan,
                                           const std::atomic<bool>* stop) {
    if (stop == nullptr) {
        return sessionLaw(standing, plan);
    }
    std::stop_source source;
    const std::jthread watcher([&](std::stop_token done) {
        while (!done.stop_requested()) {
            if (stop->load()) {
                source.request_stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    return sessionLaw(standing, plan, source.get_token());
}

const char* endingKey(SessionEnd end) {
    return end == SessionEnd::Budget ? "budget" : end == SessionEnd::Target ? "target" : "games";
}

const char* endingShown(SessionEnd end) {
    return end == SessionEnd::Budget ? "予算" : end == SessionEnd::Target ? "目標" : "回転数";
}

} // namespace

Figure ReportFigures::endedFigure(const RunResult& run) const {
    return {"ended", std::string(endingKey(run.ended)), "終了理由", endingShown(run.ended), {}};
}

// The exact law of the plan from where the runs stood: the same for every
// run, so computed once.
std::vector<Figure> ReportFigures::sessionFigures() {
    if (!law_) {
        const SessionPlan plan = request_.lines.plan(request_.games - start_.gamesBefore);
        // A plan with a fault is refused before any run is played.
        law_ = planFault(start_.standing, plan) ? std::nullopt
                                                : lawUnlessStopped(start_.standing, plan, stop_);
    }
    if (!*law_) {
        return {};
    }
    const SessionLaw& law = **law_;
    return {
        chance("ruin_chance", "予算を失う確率", law.ruinChance),
        chance("target_chance", "目標に届く確率", law.targetChance),
        real("games_mean", "ゲーム数の期待値", law.gamesMean, 3, false),
        count("games_p05", "ゲーム数の5%点", law.gamesP05),
        count("games_p50", "ゲーム数の50%点", law.gamesP50),
        count("games_p95", "ゲーム数の95%点", law.gamesP95),
    };
}

// How the runs played to their end ended, and how many games they lasted.
Figure ReportFigures::endingsBlock() const {
    Figure block{"endings", {}, "終了理由の内訳", "", {}};
    const auto runs = static_cast<double>(completeEndings_.size());
    if (completeEndings_.empty()) {
        return block;
    }
    for (const SessionEnd end : {SessionEnd::Budget, SessionEnd::Target, SessionEnd::Games}) {
        const auto times = std::count(completeEndings_.begin(), completeEndings_.end(), end);
        const std::string key = std::string("share_") + endingKey(end);
        block.figures.push_back(
            {key, Number{realText(static_cast<double>(times) / runs, 6)},
             std::string(endingShown(end)) + "の割合",
             realText(100.0 * static_cast<double>(times) / runs) + "%", {}});
    }
    const BalanceDistribution games = balanceDistribution(completeGames_);
    block.figures.push_back(real("games_mean", "ゲーム数の平均", games.mean, 3, false));
    block.figures.push_back(real("games_p05", "ゲーム数の5%点", games.percentile5, 3, false));
    block.figures.push_back(real("games_p50", "ゲーム数の50%点", games.percentile50, 3, false));
    block.figures.push_back(real("games_p95", "ゲーム数の95%点", games.percentile95, 3, false));
    return block;
}

// What a player weighs the machine by, at the settings and the window's pace.
Figure ReportFigures::playerBlock() const {
    const PlayerFigures player = playerFigures(request_.settings, request_.frameMilliseconds);
    Figure block{"player", {}, "打ち手の目安（1000円あたりの回転数、1時間の収支）", "", {}};
    block.figures = {
        real("border", "ボーダー", player.border, 3, false),
        real("spin_rate", "回転率", player.spinRate, 3, false),
        real("hourly", "時給", player.hourly, 3, false),
    };
    return block;
}

} // namespace karamerio
