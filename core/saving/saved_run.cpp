/*
 * Sets a run to its starting state and derives two readings from it: the six counters of its
 * machine state and its longest drought.
 */
#include "core/saving/saved_run.h"

#include <algorithm>

#include "core/machine/game_composition.h"
#include "core/machine/money.h"

namespace karamerio {

void startRun(SavedRun& run, const MachineSettings& settings, std::uint64_t seed) {
    // Clears the history, record and shown counters of an earlier run, so it must come before the
    // other assignments.
    run = SavedRun{};
    run.seed = seed;
    run.settings = settings;
    initialiseMachineState(run.state);
    run.display = redZeroDisplay();
    run.generator.seed(seed);
}

std::array<std::int64_t, kCounterCount> countersOf(const MachineState& state) {
    std::array<std::int64_t, kCounterCount> counters{};
    counters[TotalGamesCounter] = state.totalGames;
    counters[JackpotCounter] = state.jackpotCount;
    counters[ReachCounter] = state.reachCount;
    counters[BallsHeldCounter] = state.ballsHeld;
    counters[BalanceCounter] = balanceOf(state.ballsHeld);
    counters[GamesSinceJackpotCounter] = state.gamesSinceJackpotShown;
    return counters;
}

std::int64_t longestDrought(const SavedRun& run) {
    // Starting from the open drought covers an empty history; entries of 120 and 300 with 80 open
    // give 300.
    std::int64_t longest = run.state.gamesSinceJackpotShown;
    for (const HistoryEntry& entry : run.history) {
        longest = std::max(longest, entry.games);
    }
    return longest;
}

} // namespace karamerio
