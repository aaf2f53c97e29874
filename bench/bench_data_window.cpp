// The data window's costs, side by side in one run:
//
//   bench_data_window [--games N] [--seconds S]
//
//   1. Recording: N games (default 1e8) of the program's own lottery at the
//      defaults go into a run record; the record's size, and the time a game
//      costs to record against the time the lottery alone costs.
//   2. A refresh of the open window (statistics texts, both charts painted)
//      after those N games against a refresh after 1,000 games, each the
//      median and the worst of 50.
//   2b. The exact law of the jackpot count for a run of N games at 1/20 in
//      512 stretches of settings (the most the record keeps): the slump
//      graph's band computed from nothing (every point), and the
//      statistics' figures at the last game; each the median and the worst
//      of 20. And the same for 512 stretches alternating 1/20 and 1/240,
//      whose law is approximated.
//   3. The schedule at the fastest settings (1 ms a frame, 1/20): the ticks
//      Timer1 delivers against the ticks due, for S seconds (default 20)
//      with the data window closed and S seconds with it open, alternating
//      in four slices so that the machine's load falls on both alike.
//
// Run it under an X server (tests/with_x11.sh) or with QT_QPA_PLATFORM=
// offscreen. It prints figures; nothing passes or fails.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/money.h"
#include "core/statistics/balance_outlook.h"
#include "core/statistics/drought_law.h"
#include "core/statistics/run_statistics.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/data/drought_chart.h"
#include "windows/data/slump_graph.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program's own lottery at the defaults, booked as the machine books
// it; with a record or, for the comparison, the same work without it.
class Player {
public:
    Player() {
        setDefaultSettings(settings_);
        random_.seed(20261220);
        initialiseMachineState(state_);
    }
    double play(std::int64_t games, RunStatistics* record) {
        const auto start = Clock::now();
        for (std::int64_t g = 0; g < games; ++g) {
            const LotteryResult result = drawStartLottery(settings_, random_);
            state_.ballsHeld = subtractRounded(state_.ballsHeld, settings_.spinEfficiency);
            if (result.outcome == LotteryOutcome::Jackpot) {
                state_.ballsHeld += kBallsPerJackpot;
            }
            ++state_.totalGames;
            if (record != nullptr) {
                record->record({state_.ballsHeld, result.outcome == LotteryOutcome::Jackpot,
                                result.outcome != LotteryOutcome::Miss, settings_});
            } else {
                sink_ += state_.ballsHeld;
            }
        }
        return secondsSince(start);
    }
    std::int64_t sink() const { return sink_; }

private:
    MachineSettings settings_;
    MersenneUniform random_;
    MachineState state_;
    std::int64_t sink_ = 0;
};

struct RefreshCost {
    double medianMs;
    double worstMs;
};

// One refresh as the window's timer does it, and the paint it leads to.
RefreshCost refreshCost(const RunStatistics& statistics, const MachineSettings& settings) {
    DataWindow window(statistics, settings);
    window.show();
    QApplication::processEvents();
    QImage graph(window.slumpGraph()->size(), QImage::Format_RGB32);
    QImage chart(window.droughtChart()->size(), QImage::Format_RGB32);
    std::vector<double> ms;
    for (int i = -5; i < 50; ++i) { // five to warm the font and pen caches
        const auto start = Clock::now();
        window.refresh();
        {
            QPainter painter(&graph);
            window.slumpGraph()->paint(painter);
        }
        {
            QPainter painter(&chart);
            window.droughtChart()->paint(painter);
        }
        if (i >= 0) {
            ms.push_back(1000 * secondsSince(start));
        }
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// A ledger of `games` games in 512 stretches: efficiencies 10 and 11 in
// turn, at 1/20, or also 1/20 and 1/240 in turn.
std::unique_ptr<ExpectationLedger> stretchedLedger(std::int64_t games, bool twoOdds) {
    auto ledger = std::make_unique<ExpectationLedger>();
    MachineSettings settings;
    setDefaultSettings(settings);
    const std::int64_t stretches = ExpectationLedger::kMaxStretches;
    for (std::int64_t s = 0; s < stretches; ++s) {
        settings.spinEfficiency = s % 2 == 0 ? 10.0f : 11.0f;
        settings.jackpotDenominator = twoOdds && s % 4 >= 2 ? 240 : 20;
        const std::int64_t end = games * (s + 1) / stretches;
        for (std::int64_t g = games * s / stretches; g < end; ++g) {
            ledger->add(settings, false);
        }
    }
    return ledger;
}

struct LawCost {
    RefreshCost band;
    RefreshCost last;
    std::size_t points = 0;
    bool exact = true;
};

LawCost lawCost(const ExpectationLedger& ledger) {
    LawCost cost;
    std::vector<double> band;
    std::vector<double> last;
    for (int i = 0; i < 20; ++i) {
        auto start = Clock::now();
        BalanceBand fresh;
        cost.points = fresh.points(ledger).size();
        band.push_back(1000 * secondsSince(start));
        start = Clock::now();
        const BalanceOutlook o = outlookAt(ledger, ledger.games());
        const double drought = DroughtLaw(ledger.oddsUpTo(ledger.games())).atLeast(100).chance;
        last.push_back(1000 * secondsSince(start));
        cost.exact = o.exact && drought >= 0;
    }
    std::sort(band.begin(), band.end());
    std::sort(last.begin(), last.end());
    cost.band = {band[band.size() / 2], band.back()};
    cost.last = {last[last.size() / 2], last.back()};
    return cost;
}

// Ticks delivered and due while Timer1 runs at 1 ms for `seconds`.
struct Schedule {
    double delivered = 0;
    double due = 0;
};

void playFor(Form1& form, double seconds, Schedule& schedule) {
    std::int64_t ticks = 0;
    const auto counted =
        QObject::connect(&form.timer1(), &FrameTimer::timeout, &form, [&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QObject::disconnect(counted);
    schedule.delivered += static_cast<double>(ticks);
    schedule.due += static_cast<double>(clock.elapsed()) / form.timer1().interval();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::int64_t games = 100'000'000;
    double seconds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (option == QLatin1String("--games")) {
            games = static_cast<std::int64_t>(QString::fromLocal8Bit(argv[i + 1]).toDouble());
        } else if (option == QLatin1String("--seconds")) {
            seconds = QString::fromLocal8Bit(argv[i + 1]).toDouble();
        }
    }
    installFontSubstitutions();
    MachineSettings defaults;
    setDefaultSettings(defaults);

    // 1. Recording.
    // In alternating halves, so that both loops meet the same load.
    auto statistics = std::make_unique<RunStatistics>();
    Player player;
    Player without;
    double bare = 0;
    double recorded = 0;
    bare += without.play(games / 2, nullptr);
    recorded += player.play(games / 2, statistics.get());
    recorded += player.play(games - games / 2, statistics.get());
    bare += without.play(games - games / 2, nullptr);
    std::printf("recorded games: %lld (%lld buckets of %lld games, %lld droughts)\n",
                static_cast<long long>(statistics->games()),
                static_cast<long long>(statistics->slump().size()),
                static_cast<long long>(statistics->slump().gamesPerBucket()),
                static_cast<long long>(statistics->droughts().droughts()));
    std::printf("record size: %zu bytes in all (balance store %zu bytes; bound 1048576)\n",
                sizeof(RunStatistics), SlumpStore::memoryBytes());
    std::printf("recording: %.2f ns a game on top of %.2f ns for the lottery alone\n",
                1e9 * (recorded - bare) / static_cast<double>(games),
                1e9 * bare / static_cast<double>(games));

    // 2. One refresh.
    auto small = std::make_unique<RunStatistics>();
    Player few1000;
    few1000.play(1000, small.get());
    const RefreshCost few = refreshCost(*small, defaults);
    const RefreshCost many = refreshCost(*statistics, defaults);
    std::printf("refresh after 1e3 games: median %.3f ms, worst %.3f ms\n", few.medianMs,
                few.worstMs);
    std::printf(
        "refresh after %.0e games: median %.3f ms, worst %.3f ms (target <= 2 ms); ratio %.2f\n",
        static_cast<double>(games), many.medianMs, many.worstMs, many.medianMs / few.medianMs);

    // 2b. The exact law over 512 stretches.
    for (const bool twoOdds : {false, true}) {
        const auto ledger = stretchedLedger(games, twoOdds);
        const LawCost cost = lawCost(*ledger);
        std::printf("law of %.0e games in %zu stretches at %s (%s): band of %zu points from "
                    "nothing median %.2f ms, worst %.2f ms (target <= 50 ms); last game's figures "
                    "median %.3f ms, worst %.3f ms\n",
                    static_cast<double>(games), ledger->stretchCount(),
                    twoOdds ? "1/20 and 1/240" : "1/20", cost.exact ? "exact" : "approximated",
                    cost.points, cost.band.medianMs, cost.band.worstMs, cost.last.medianMs,
                    cost.last.worstMs);
    }

    // 3. The schedule at 1 ms and 1/20, closed and open.
    Form1 form;
    form.machine().settings.jackpotDenominator = 20;
    form.machine().settings.speedInterval = 1;
    form.timer1().setInterval(1);
    form.show();
    QApplication::processEvents();
    Schedule closed;
    Schedule open;
    for (int slice = 0; slice < 4; ++slice) {
        if (slice % 2 == 0) {
            if (form.dataWindow() != nullptr) {
                form.dataWindow()->hide();
            }
            playFor(form, seconds / 2, closed);
        } else {
            form.menu_dat_Click();
            playFor(form, seconds / 2, open);
        }
    }
    std::printf("schedule at 1 ms, 1/20, window closed: %.0f of %.0f ticks (%.3f %%)\n",
                closed.delivered, closed.due, 100 * closed.delivered / closed.due);
    std::printf("schedule at 1 ms, 1/20, window open:   %.0f of %.0f ticks (%.3f %%), "
                "%lld games in the run\n",
                open.delivered, open.due, 100 * open.delivered / open.due,
                static_cast<long long>(form.statistics().games()));
    return player.sink() + without.sink() == 42 ? 1 : 0; // keeps the bare loop
}
