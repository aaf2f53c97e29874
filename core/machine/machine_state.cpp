/*
 * Puts the step table and the counters at their start-up values, and takes a fractional cost off a
 * whole ball count.
 */
#include "core/machine/machine_state.h"

#include <cmath>

namespace karamerio {

void initialiseMachineState(MachineState& state) {
    state.jackpotStepTable = kJackpotStepTable;
    state.totalGames = 0;
    state.jackpotCount = 0;
    state.reachCount = 0;
    state.ballsHeld = 0;
}

std::int64_t subtractRounded(std::int64_t ballsHeld, float cost) {
    const double whole = std::floor(static_cast<double>(cost));
    const double fraction = static_cast<double>(cost) - whole; // exact, in [0, 1)
    // 10 balls less 2.5: lower is 7, odd, so 8; 11 less 2.5: lower is 8, kept.
    const std::int64_t lower = ballsHeld - static_cast<std::int64_t>(whole) - 1;
    if (fraction > 0.5) {
        return lower;
    }
    if (fraction < 0.5) {
        return lower + 1;
    }
    return lower % 2 == 0 ? lower : lower + 1; // exactly halfway: the even one
}

} // namespace karamerio
