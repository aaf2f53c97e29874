// The law of a whole run played at many settings, against the law before it
// followed every stretch, side by side in one run:
//
//   bench_run_law [--games N]
//
//   1. A run of N games (default 1e8) in 600 stretches of settings,
//      alternating 1/20 and 1/500 (the oldest merged, as the record keeps a
//      run of so many): the data window's figures (the statistics' law), a
//      whole refresh of the open window and the report's expected block
//      (json, through the report's writer); beside them the figures the
//      program gave before (the law of the stretches at their own odds, the
//      drought chance stretch by stretch, the report at the settings in
//      force) and a refresh after 1,000 games at one setting; the statistics
//      also with the chain kept between refreshes, as the window keeps it.
//      Each the median and the worst of 20 (of 5 for the expected block and
//      the report).
//   2. Where the jackpot count's law stops being exact: for 2 to 481
//      distinct odds spread over 1/20 .. 1/500 with the games split evenly,
//      the cost of the law at 10^6, 10^8 and 10^9 games, and the most games
//      (to 1 %) whose mass window stays within the widest computed exactly.
//
// Run it with QT_QPA_PLATFORM=offscreen or under an X server. It prints
// figures; nothing passes or fails.

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/simulation_report.h"
#include "bench/old_run_law.h"
#include "core/statistics/run_outlook.h"
#include "core/statistics/run_statistics.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/data/statistics_text.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;

struct Cost {
    double median = 0;
    double worst = 0;
};

// Milliseconds, the median and the worst of `times` calls.
Cost timed(const std::function<void()>& work, int times = 20) {
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(1000 * std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// A run of `games` games in `stretches` stretches alternating 1/20 and
// 1/500, jackpots drawn from a small generator of its own at each stretch's
// odds, 18 balls a game.
void play(RunStatistics& statistics, std::int64_t games, int stretches) {
    MachineSettings settings;
    setDefaultSettings(settings);
    settings.spinEfficiency = 18;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::int64_t balls = 0;
    for (int s = 0; s < stretches; ++s) {
        settings.jackpotDenominator = s % 2 == 0 ? 20 : 500;
        const auto threshold = static_cast<std::uint64_t>(18446744073709551615.0 /
                                                          settings.jackpotDenominator);
        const std::int64_t end = games * (s + 1) / stretches;
        for (std::int64_t g = games * s / stretches; g < end; ++g) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const bool jackpot = state < threshold;
            balls += (jackpot ? 4000 : 0) - 18;
            statistics.record({balls, jackpot, jackpot, settings});
        }
    }
}

RunFacts factsOf(const RunStatistics& statistics) {
    return {statistics.jackpots(), longestDrought(statistics),
            static_cast<std::int64_t>(std::llround(statistics.expectations().totals().ballsBooked))};
}

// The stretches as the law before took them: each at its own odds (a
// merged one at its average).
std::vector<JackpotStretch> stretchesOf(const ExpectationLedger& ledger) {
    std::vector<JackpotStretch> out;
    for (const StretchSummary& s : ledger.summaries()) {
        out.push_back({s.games, s.expectedJackpots / static_cast<double>(s.games)});
    }
    return out;
}

void print(const char* what, const Cost& cost) {
    std::printf("  %-58s median %9.3f ms, worst %9.3f ms\n", what, cost.median, cost.worst);
}

void compareLaws(std::int64_t games) {
    RunStatistics statistics;
    play(statistics, games, 600);
    const ExpectationLedger& ledger = statistics.expectations();
    const RunFacts facts = factsOf(statistics);
    MachineSettings now;
    setDefaultSettings(now);
    now.spinEfficiency = 18;
    now.jackpotDenominator = 500;

    std::printf("%.0e games in 600 stretches alternating 1/20 and 1/500 (%zu kept apart):\n",
                static_cast<double>(games), ledger.stretchCount());
    RunOutlook window;
    const Cost figures = timed([&] { window = runOutlook(ledger, facts, false); });
    DroughtChainCache cache;
    const Cost keptFigures = timed([&] { window = runOutlook(ledger, facts, false, &cache); });
    RunOutlook report;
    const Cost expected = timed([&] { report = runOutlook(ledger, facts, true); }, 5);
    const std::vector<JackpotStretch> old = stretchesOf(ledger);
    double oldDrought = 0;
    const Cost oldFigures = timed([&] {
        const JackpotLaw law(old);
        const BalanceOutlook o = outlookOf(law, facts.ballsBooked);
        oldDrought = bench::droughtChanceByStretch(old, facts.longestDrought) + o.mean +
                     law.atLeast(facts.jackpots);
    });
    const Cost oldExpected = timed([&] { outlookOf(now, games); });

    SimulationRequest request;
    request.settings = now;
    request.games = games;
    RunResult result;
    result.games = games;
    result.jackpots = statistics.jackpots();
    result.longestDrought = facts.longestDrought;
    std::size_t bytes = 0;
    const Cost block = timed([&] {
        std::ostringstream out;
        writeReport(out, ReportFormat::Json, request, {result},
                    ReportStart{{0, now}, 0, &statistics});
        bytes = out.str().size();
    }, 5);

    DataWindow big(statistics, now);
    big.show();
    RunStatistics small;
    play(small, 1000, 1);
    DataWindow reference(small, now);
    reference.show();
    QApplication::processEvents();
    const Cost refresh = timed([&] {
        big.refresh();
        big.repaint();
    });
    const Cost smallRefresh = timed([&] {
        reference.refresh();
        reference.repaint();
    });

    print("statistics' law (today, from nothing)", figures);
    print("statistics' law (today, the chain kept as a refresh keeps it)", keptFigures);
    print("statistics' law (before: stretch by stretch)", oldFigures);
    print("window refresh, figures and charts (today)", refresh);
    print("window refresh after 1,000 games at one setting", smallRefresh);
    print("expected block's law with the longest drought's points", expected);
    print("expected block before (the settings in force)", oldExpected);
    print("whole json report through the writer", block);
    std::printf("  ratios: statistics' law %.1f x before (%.1f x with the chain kept); refresh "
                "%.1f x the short run's; expected block %.0f x before\n",
                figures.median / oldFigures.median, keptFigures.median / oldFigures.median,
                refresh.median / smallRefresh.median, expected.median / oldExpected.median);
    std::printf("  exact: %s (balance %s, longest drought %s); report %zu bytes, "
                "longest drought %lld; %s\n",
                window.exact ? "yes" : "no", window.balance.exact ? "yes" : "no",
                window.longestDrought.exact ? "yes" : "no", bytes,
                static_cast<long long>(facts.longestDrought), oldDrought >= 0 ? "" : "-");
}

// `games` split evenly over `odds` distinct odds spread over 1/20 .. 1/500.
std::vector<JackpotStretch> evenMix(int odds, std::int64_t games) {
    std::vector<JackpotStretch> parts;
    for (int i = 0; i < odds; ++i) {
        const double d = odds == 1 ? 20 : 20 + std::round(480.0 * i / (odds - 1));
        parts.push_back({games / odds, 1 / d});
    }
    return parts;
}

// The most total games (to 1 %) at `odds` distinct odds whose law is still
// exact.
std::int64_t mostExactGames(int odds) {
    const auto exactAt = [&](std::int64_t games) { return JackpotLaw(evenMix(odds, games)).isExact(); };
    std::int64_t low = odds; // exact: one game at each
    std::int64_t high = low;
    while (exactAt(high) && high < 1'000'000'000'000) {
        low = high;
        high *= 2;
    }
    while (high - low > low / 100 + 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (exactAt(mid) ? low : high) = mid;
    }
    return low;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installFontSubstitutions();
    std::int64_t games = 100'000'000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0) {
            games = static_cast<std::int64_t>(std::atof(argv[i + 1]));
        }
    }
    compareLaws(games);
    std::printf("the jackpot count's law and its 2.5/50/97.5 %% points for games split evenly "
                "over distinct odds (ms, median and worst of 5):\n");
    for (const int odds : {2, 10, 50, 481}) {
        for (const std::int64_t total : {std::int64_t{1'000'000}, std::int64_t{100'000'000},
                                         std::int64_t{1'000'000'000}}) {
            const std::vector<JackpotStretch> parts = evenMix(odds, total);
            bool exact = false;
            std::int64_t sink = 0;
            const Cost cost = timed([&] {
                const JackpotLaw law(parts);
                exact = law.isExact();
                sink += law.quantile(0.025) + law.quantile(0.5) + law.quantile(0.975);
            }, 5);
            std::printf("  %3d odds, %10lld games: %8.3f  %8.3f  %s (points %lld)\n", odds,
                        static_cast<long long>(total), cost.median, cost.worst,
                        exact ? "exact" : "approximate", static_cast<long long>(sink / 5));
        }
    }
    std::printf("the jackpot count's law is exact up to (games in all, split evenly):\n");
    for (const int odds : {2, 3, 5, 10, 20, 50, 100, 240, 481}) {
        std::printf("  %3d distinct odds: %lld games\n", odds,
                    static_cast<long long>(mostExactGames(odds)));
    }
    return 0;
}
