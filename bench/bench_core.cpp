// What the machine's core costs, without a window.
//
//   BM_ComposeGame/<outcome>  composing one game (statistics, lottery, booking
//                             and its frames) next to a plain loop writing the
//                             same number of rows, timed in the same run; the
//                             counter `ratio` is compose time / loop time.
//   BM_MillionTicks/<settings> a million runTick calls with a window that does
//                             nothing, at the default and the fastest settings.
//
// The machine is shared and noisy, so the figures to read are the ratios and
// counts; the absolute times only say where the core stands today.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/machine.h"
#include "core/machine/machine_state.h"
#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"
#include "tests/support/draws.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;
using karamerio::testing::uFor;

// A window that is told everything and does nothing with it.
class NullWindow final : public CounterBoard, public DrumSurface, public WindowShell {
public:
    // All three parts of the window a tick talks to.
    operator MachineWindow() { return {*this, *this, *this}; }
    void setCounterText(Counter, std::string_view) override {}
    void appendHistoryLine(const HistoryEntry&) override {}
    void segmentChanged(Drum, int) override {}
    void faceChanged() override {}
    bool isMinimised() const override { return false; }
    void showShortCaption() override {}
    void restoreFixedSize() override {}
};

// Hands out a fixed cycle of uniform values, again and again.
class CyclingUniform final : public UniformSource {
public:
    explicit CyclingUniform(std::vector<double> values) : values_(std::move(values)) {}
    double next() override {
        const double value = values_[index_];
        if (++index_ == values_.size()) {
            index_ = 0;
        }
        return value;
    }

private:
    std::vector<double> values_;
    std::size_t index_ = 0;
};

enum class Kind { Jackpot, Reach, Miss, Mixed };

// The draws of ten games of one outcome at the jackpot denominator D, in the
// order composition takes them: the lottery's r and its digits, then the right
// stop k and the middle's steps. The digits, stops and steps vary from game to
// game so that the scripts do not all have one length.
std::vector<double> cycleFor(Kind kind, int denominator) {
    std::vector<double> values;
    for (int g = 0; g < 10; ++g) {
        const double kDraw = 0.097 * g;         // k = 10 + 10 u: 10..19
        const double stepDraw = 0.01 + 0.1 * g; // table index floor(4.5 u); n = 18 + 12 u
        switch (kind) {
        case Kind::Jackpot:
            values.push_back(uFor(denominator, kJackpotNumber));
            values.push_back(uFor(9.9, g));
            break;
        case Kind::Reach: // r in 0..10 without 3, below T = D p at the defaults
            values.push_back(uFor(denominator, g < kJackpotNumber ? g : g + 1));
            values.push_back(uFor(9.9, g));
            values.push_back(uFor(21.9, (3 * g + 1) % kStripLength));
            break;
        case Kind::Miss:
            values.push_back(0.5 + 0.04 * g);
            values.push_back(uFor(9.9, g));
            values.push_back(uFor(21.9, (5 * g + 3) % kStripLength));
            values.push_back(uFor(9.9, (g + 4) % 10));
            break;
        case Kind::Mixed:
            break;
        }
        values.push_back(kDraw);
        values.push_back(stepDraw);
    }
    return values;
}

// The least that writing `count` rows can cost: each row is the one before
// with the three drum channels stepped and the rest written zero, by a plain
// loop with nothing else to decide.
void writeRowsPlainly(FrameScript& script, int count) {
    for (int i = 1; i <= count; ++i) {
        const FrameRow& previous = script[static_cast<std::size_t>(i - 1)];
        FrameRow& row = script[static_cast<std::size_t>(i)];
        row[LeftDigit] =
            static_cast<std::int16_t>(previous[LeftDigit] == 9 ? 0 : previous[LeftDigit] + 1);
        row[MiddlePosition] = static_cast<std::int16_t>(
            previous[MiddlePosition] == kStripLength - 1 ? 0 : previous[MiddlePosition] + 1);
        row[RightDigit] =
            static_cast<std::int16_t>(previous[RightDigit] == 9 ? 0 : previous[RightDigit] + 1);
        row[EffectCode] = NoEffect;
        row[Reserved5] = 0;
        row[Reserved6] = 0;
    }
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One iteration composes a batch of games, then writes the same row counts
// with the plain loop; each half is timed on its own, so the two are measured
// side by side under the same load. The benchmark's own time is the
// composition's (manual time).
void BM_ComposeGame(benchmark::State& state, Kind kind) {
    constexpr int kBatch = 64;
    MachineSettings settings;
    setDefaultSettings(settings);
    MachineState machine;
    initialiseMachineState(machine);
    NullWindow board;

    MersenneUniform mersenne;
    mersenne.seed(20240611);
    CyclingUniform cycle(kind == Kind::Mixed ? std::vector<double>{0.0}
                                             : cycleFor(kind, settings.jackpotDenominator));
    UniformSource& random = kind == Kind::Mixed ? static_cast<UniformSource&>(mersenne) : cycle;

    // The cycle must give the outcome it is named after, every time.
    const auto wanted = kind == Kind::Jackpot ? LotteryOutcome::Jackpot
                        : kind == Kind::Reach ? LotteryOutcome::Reach
                                              : LotteryOutcome::Miss;
    if (kind != Kind::Mixed) {
        for (int g = 0; g < 10; ++g) {
            composeGame(machine, settings, random, board);
            if (machine.lastOutcome != wanted) {
                state.SkipWithError("the scripted draws gave another outcome");
                return;
            }
        }
    }

    FrameScript plain{};
    std::array<int, kBatch> rows{};
    double composeTime = 0.0;
    double plainTime = 0.0;
    std::int64_t games = 0;
    std::int64_t totalRows = 0;
    std::array<std::int64_t, 4> outcomes{};

    for (auto _ : state) {
        const auto start = Clock::now();
        for (int& count : rows) {
            composeGame(machine, settings, random, board);
            count = machine.frameCount;
            outcomes[static_cast<std::size_t>(*machine.lastOutcome)] += 1;
        }
        benchmark::DoNotOptimize(machine.frameScript.data());
        benchmark::ClobberMemory();
        const auto composed = Clock::now();
        for (const int count : rows) {
            writeRowsPlainly(plain, count);
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        }
        const auto written = Clock::now();

        composeTime += seconds(composed - start);
        plainTime += seconds(written - composed);
        state.SetIterationTime(seconds(composed - start));
        games += kBatch;
        for (const int count : rows) {
            totalRows += count;
        }
    }

    const double g = static_cast<double>(games);
    state.SetItemsProcessed(games);
    state.counters["rows_per_game"] = static_cast<double>(totalRows) / g;
    state.counters["compose_ns"] = composeTime * 1e9 / g;
    state.counters["plain_ns"] = plainTime * 1e9 / g;
    state.counters["ratio"] = composeTime / plainTime;
    if (kind == Kind::Mixed) {
        state.counters["jackpot_share"] = static_cast<double>(outcomes[1]) / g;
        state.counters["reach_share"] = static_cast<double>(outcomes[2]) / g;
    }
}

BENCHMARK_CAPTURE(BM_ComposeGame, jackpot, Kind::Jackpot)->UseManualTime();
BENCHMARK_CAPTURE(BM_ComposeGame, reach, Kind::Reach)->UseManualTime();
BENCHMARK_CAPTURE(BM_ComposeGame, miss, Kind::Miss)->UseManualTime();
BENCHMARK_CAPTURE(BM_ComposeGame, mixed_defaults, Kind::Mixed)->UseManualTime();

// A million ticks of one machine, its games drawn by the program's own
// generator. Counters: games and jackpots per million ticks, the time of one
// tick, and that rate over the 1000 ticks a second of the 1 ms interval.
void BM_MillionTicks(benchmark::State& state, bool fastest) {
    constexpr std::int64_t kTicks = 1'000'000;
    Machine machine;
    loadMachine(machine);
    if (fastest) {
        storeSliderValues(machine.settings, {20, 2, 100, 1});
    }
    MersenneUniform random;
    random.seed(fastest ? 2 : 1);
    NullWindow window;

    const std::int64_t gamesBefore = machine.state.totalGames;
    const std::int64_t jackpotsBefore = machine.state.jackpotCount;
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < kTicks; ++i) {
            runTick(machine, random, window);
        }
        benchmark::DoNotOptimize(machine.state.playIndex);
        elapsed += Clock::now() - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kTicks);
    state.counters["games_per_Mtick"] =
        static_cast<double>(machine.state.totalGames - gamesBefore) / iterations;
    state.counters["jackpots_per_Mtick"] =
        static_cast<double>(machine.state.jackpotCount - jackpotsBefore) / iterations;
    // The core's part of a tick, and how many times over it could keep up
    // with the fastest interval, 1000 ticks a second.
    const double ticks = static_cast<double>(state.iterations() * kTicks);
    state.counters["ns_per_tick"] = seconds(elapsed) * 1e9 / ticks;
    state.counters["x_1ms_rate"] = ticks / seconds(elapsed) / 1000.0;
}

BENCHMARK_CAPTURE(BM_MillionTicks, defaults, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionTicks, fastest, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
