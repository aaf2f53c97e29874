// A long unattended run of the machine's core: tens of millions of ticks at
// the fastest settings and at the defaults, every game checked against an
// independent tally (the tests' OutcomeTally, tests/support/).
//
//   long_run [TICKS]        TICKS per run, default 50000000 (5e7 is accepted)
//
// For each game the values the machine drew are recorded and replayed
// through the start lottery; from the outcomes alone this program keeps its
// own count of games, jackpots, reaches, balls held, balance and games since
// the last jackpot, and compares it with what the machine publishes (the six
// labels, at the start of every game), what it appends to the history, and
// its state at the end. It also checks that every script fits the table and
// that the last frame shown is the lottery's stop. Prints the tallies and the
// ticks per second (checking included) and exits 1 on any mismatch.

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/machine.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"
#include "tests/support/outcome_tally.h"
#include "tests/support/recording_uniform.h"
#include "tests/support/recording_window.h"

namespace {

using namespace karamerio;
using karamerio::testing::balanceFor;
using karamerio::testing::OutcomeTally;
using karamerio::testing::RecordingUniform;
using karamerio::testing::RecordingWindow;

// Counts mismatches and prints the first few of them.
class Checker {
public:
    template <typename... Args> void fail(const char* format, Args... args) {
        if (++failures_ <= 20) {
            std::printf("  MISMATCH: ");
            std::printf(format, args...);
            std::printf("\n");
        }
    }
    void expect(bool ok, const char* what, std::int64_t game) {
        if (!ok) {
            fail("%s (game %" PRId64 ")", what, game);
        }
    }
    std::int64_t failures() const { return failures_; }

private:
    std::int64_t failures_ = 0;
};

// ---- the independent reading of the rules

// A signed whole number as the labels show it: a space before a number that
// is zero or positive, a minus sign before a negative one.
std::string labelText(std::int64_t value) {
    std::string text = value < 0 ? std::string() : std::string(1, ' ');
    text += std::to_string(value);
    return text;
}

// The text right-aligned in `width` characters, keeping its last characters
// when it is longer.
std::string rightAligned(const std::string& text, std::size_t width) {
    if (text.size() >= width) {
        return text.substr(text.size() - width);
    }
    return std::string(width - text.size(), ' ') + text;
}

// The shares of the outcomes that the lottery's rule gives: r = D u rounded
// takes 0 and D with weight 1/(2D) and every value between with 1/D; r = 3 is
// a jackpot, r below T = D p (in float) a reach.
struct Shares {
    double jackpot = 0.0;
    double reach = 0.0; // jackpots included
};
Shares expectedShares(const MachineSettings& settings) {
    const int d = settings.jackpotDenominator;
    const float threshold =
        static_cast<float>(static_cast<double>(d) * static_cast<double>(settings.reachProbability));
    Shares shares;
    for (int r = 0; r <= d; ++r) {
        const double weight = (r == 0 || r == d ? 0.5 : 1.0) / d;
        if (r == kJackpotNumber) {
            shares.jackpot += weight;
            shares.reach += weight;
        } else if (static_cast<double>(r) < static_cast<double>(threshold)) {
            shares.reach += weight;
        }
    }
    return shares;
}

// What the run saw besides the outcomes (those are the OutcomeTally's).
struct RunFigures {
    std::int64_t ticks = 0;
    std::int64_t framesOfGames = 0; // frame counts of the games composed
    std::int64_t longestScript = 0;
    std::int64_t shortestScript = kFrameRows;
    std::int64_t mostBalls = 0;
    std::int64_t fewestBalls = 0;
};

struct RunResult {
    std::int64_t ticks = 0;
    double seconds = 0.0;
    std::int64_t failures = 0;
};

RunResult runMachine(const char* name, bool fastest, std::int64_t ticks, std::uint64_t seed) {
    Machine machine;
    loadMachine(machine);
    if (fastest) {
        storeSliderValues(machine.settings, {20, 2, 100, 1});
    }
    const MachineSettings& settings = machine.settings;
    MersenneUniform generator;
    generator.seed(seed);
    RecordingUniform random(generator);
    RecordingWindow window;
    window.recordCalls = false;
    Checker check;
    OutcomeTally t(settings);
    RunFigures run;
    std::int64_t drawsOutsideComposition = 0;

    std::printf("%s: D = %d, p = %.9g, efficiency %.9g, seed %" PRIu64 ", %" PRId64 " ticks\n",
                name, settings.jackpotDenominator, static_cast<double>(settings.reachProbability),
                static_cast<double>(settings.spinEfficiency), seed, ticks);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < ticks; ++i) {
        const bool composing = machine.state.scriptFinished;
        const std::size_t historyBefore = window.history.size();
        random.clear();
        runTick(machine, random, window);
        ++run.ticks;
        if (!composing) {
            drawsOutsideComposition += static_cast<std::int64_t>(random.drawn().size());
            continue;
        }

        // A game was composed in this tick. Its labels were published first,
        // from the games before it.
        const std::int64_t game = t.games + 1;
        check.expect(window.counters[TotalGamesCounter] == labelText(t.games), "total games label",
                     game);
        check.expect(window.counters[JackpotCounter] == labelText(t.jackpots), "jackpot label",
                     game);
        check.expect(window.counters[ReachCounter] == labelText(t.reaches), "reach label", game);
        check.expect(window.counters[BallsHeldCounter] == labelText(t.balls), "balls label", game);
        check.expect(window.counters[BalanceCounter] == labelText(balanceFor(t.balls)),
                     "balance label", game);
        check.expect(window.counters[GamesSinceJackpotCounter] == labelText(t.gamesSinceJackpot),
                     "games since jackpot label", game);

        // The previous game's jackpot, if it was one, got its history line.
        const std::int64_t appended =
            static_cast<std::int64_t>(window.history.size() - historyBefore);
        check.expect(appended == (t.lastWasJackpot ? 1 : 0), "history line count", game);
        if (t.lastWasJackpot && appended == 1) {
            const std::string digit(3, static_cast<char>('0' + t.lastJackpotDigit));
            const std::string expected = "[No" + rightAligned(labelText(t.jackpots), 3) + " ]" +
                                         rightAligned(labelText(t.gamesSinceJackpot), 5) + "   " +
                                         digit;
            if (window.history.back() != expected) {
                check.fail("history line \"%s\", expected \"%s\" (game %" PRId64 ")",
                           window.history.back().c_str(), expected.c_str(), game);
            }
        }

        // What the lottery drew, from the recorded values, and the tally
        // of the outcomes.
        const std::int64_t mismatchesBefore = t.drawMismatches;
        const LotteryResult drawn = t.addGame(random.drawn());
        check.expect(t.drawMismatches == mismatchesBefore,
                     "draws of a game: the lottery's and k and n", game);
        run.mostBalls = std::max(run.mostBalls, t.balls);
        run.fewestBalls = std::min(run.fewestBalls, t.balls);

        // The script fits the table, and its last frame shown is the stop.
        const MachineState& state = machine.state;
        const int frames = state.frameCount;
        if (frames < 1 || frames > kFrameRows - 1) {
            check.fail("script of %d frames (game %" PRId64 ")", frames, game);
            continue;
        }
        run.framesOfGames += frames;
        run.longestScript = std::max<std::int64_t>(run.longestScript, frames);
        run.shortestScript = std::min<std::int64_t>(run.shortestScript, frames);
        check.expect(state.playIndex == 1, "frame 0 shown on the composing tick", game);
        const FrameRow& last = state.frameScript[static_cast<std::size_t>(frames - 1)];
        check.expect(last[LeftDigit] == drawn.leftDigit, "left stop", game);
        check.expect(last[RightDigit] == drawn.rightDigit, "right stop", game);
        if (drawn.outcome != LotteryOutcome::Miss) {
            check.expect(last[MiddlePosition] == drawn.middlePosition, "middle stop", game);
        }
    }
    const auto stop = std::chrono::steady_clock::now();

    // The end: the machine's own counters against the tally.
    const MachineState& state = machine.state;
    const std::int64_t g = t.games;
    check.expect(drawsOutsideComposition == 0, "draws outside composition", g);
    check.expect(window.shellCalls == 0, "caption or size calls", g);
    check.expect(state.totalGames == t.games, "total games", g);
    check.expect(state.jackpotCount == t.jackpots, "jackpots", g);
    check.expect(state.reachCount == t.reaches, "reaches", g);
    check.expect(t.games == t.jackpots + (t.reaches - t.jackpots) + t.misses, "outcomes sum", g);
    check.expect(state.ballsHeld == t.balls, "balls held", g);
    check.expect(balanceOf(state.ballsHeld) == balanceFor(t.balls), "balance of the balls held", g);
    check.expect(state.gamesSinceJackpotShown == t.gamesSinceJackpot, "games since jackpot", g);
    check.expect(static_cast<std::int64_t>(window.history.size()) ==
                     t.jackpots - (t.lastWasJackpot ? 1 : 0),
                 "history lines against jackpots", g);
    check.expect(window.counterWrites == kCounterCount * t.games, "label writes", g);
    // Every tick showed one frame: the start-up tick, the games played out,
    // and the part of the current one.
    const std::int64_t framesShown =
        t.games == 0 ? state.playIndex : 1 + run.framesOfGames - state.frameCount + state.playIndex;
    check.expect(run.ticks == framesShown, "ticks against the frames of the games", g);
    // Nothing wrapped: counts only grow, and the balls stay far inside 64 bits.
    check.expect(state.totalGames >= 0 && state.jackpotCount >= 0 &&
                     state.reachCount >= state.jackpotCount,
                 "counters wrapped", g);
    check.expect(run.mostBalls < std::numeric_limits<std::int64_t>::max() / 4 &&
                     run.fewestBalls > std::numeric_limits<std::int64_t>::min() / 4,
                 "balls near the end of 64 bits", g);
    check.expect(state.playIndex >= 0 && state.playIndex <= state.frameCount, "cursor", g);

    RunResult result;
    result.ticks = run.ticks;
    result.seconds = std::chrono::duration<double>(stop - start).count();
    result.failures = check.failures();

    const double games = static_cast<double>(std::max<std::int64_t>(1, t.games));
    const Shares expected = expectedShares(settings);
    std::printf("  games %" PRId64 ", jackpots %" PRId64
                " (1 in %.2f; the rule: 1 in %.2f), reaches %" PRId64
                " (%.4f of games, jackpots included; the rule: %.4f), misses %" PRId64 " (%.4f)\n",
                t.games, t.jackpots,
                games / static_cast<double>(std::max<std::int64_t>(1, t.jackpots)),
                1.0 / expected.jackpot, t.reaches, static_cast<double>(t.reaches) / games,
                expected.reach, t.misses, static_cast<double>(t.misses) / games);
    std::printf("  balls held %" PRId64 " (lowest %" PRId64 ", highest %" PRId64
                "), balance %" PRId64 ", games since jackpot %" PRId64 ", history lines %" PRId64
                "\n",
                t.balls, run.fewestBalls, run.mostBalls, balanceFor(t.balls), t.gamesSinceJackpot,
                static_cast<std::int64_t>(window.history.size()));
    std::printf("  frames per game %.2f, scripts of %" PRId64 " to %" PRId64 " of %d rows; drum "
                "stroke changes %.2f per tick, face changes %" PRId64 "\n",
                static_cast<double>(run.framesOfGames) / games, run.shortestScript,
                run.longestScript, kFrameRows - 1,
                static_cast<double>(window.segmentChanges) / static_cast<double>(run.ticks),
                window.faceChanges);
    std::printf("  %.2f s, %.3g ticks per second (checking included) = %.0f x the 1000 a 1 ms "
                "interval asks for\n",
                result.seconds, static_cast<double>(run.ticks) / result.seconds,
                static_cast<double>(run.ticks) / result.seconds / 1000.0);
    std::printf("  %s: %" PRId64 " mismatches\n", result.failures == 0 ? "OK" : "FAILED",
                result.failures);
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    std::int64_t ticks = 50'000'000;
    if (argc > 1) {
        char* end = nullptr;
        const double value = std::strtod(argv[1], &end);
        if (end == argv[1] || *end != '\0' || !(value >= 1.0) || value > 9e18) {
            std::fprintf(stderr, "usage: %s [TICKS]   (default 50000000)\n", argv[0]);
            return 2;
        }
        ticks = static_cast<std::int64_t>(value);
    }

    const RunResult fastest = runMachine("fastest (D 20, M 2, efficiency 100)", true, ticks, 20);
    const RunResult defaults =
        runMachine("defaults (D 240, M 5, efficiency 18.5)", false, ticks, 240);

    const std::int64_t failures = fastest.failures + defaults.failures;
    std::printf("%s: %" PRId64 " ticks in all, %" PRId64 " mismatches\n",
                failures == 0 ? "OK" : "FAILED", fastest.ticks + defaults.ticks, failures);
    return failures == 0 ? 0 : 1;
}
