#pragma once

#include <cstdint>

#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

enum class LotteryOutcome : std::int16_t { Jackpot = 1, Reach = 2, Miss = 3 };

// One game's outcome and the values the drums stop on.
struct LotteryResult {
    LotteryOutcome outcome;
    std::int16_t leftDigit;      // 0..9
    std::int16_t middlePosition; // strip position 0..21
    std::int16_t rightDigit;     // 0..9
};

// The draw value that is the one and only way to a jackpot.
inline constexpr int kJackpotNumber = 3;

// A digit from one uniform value: 9.9 u rounded, 10 becoming 0.
std::int16_t drawDigit(UniformSource& random);
// A strip position from one uniform value: 21.9 u rounded, 22 becoming 0.
std::int16_t drawPosition(UniformSource& random);

// The start lottery of one game. Reads the jackpot denominator D and the
// reach probability p at the moment of the call and consumes, in this order:
// r = D u rounded; then for a jackpot the digit; for a reach the digit and the
// middle position; for a miss the left digit, the middle position and the
// right digit. r = 3 is a jackpot; r below T = D p (in float) a reach; a draw
// exactly equal to T is a miss, like every draw above it.
LotteryResult drawStartLottery(const MachineSettings& settings, UniformSource& random);

} // namespace karamerio
