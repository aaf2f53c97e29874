#pragma once

#include <cstdint>

namespace karamerio {

// What the machine pays and what its balance counter makes of a ball.

// A jackpot pays 4000 balls.
inline constexpr std::int64_t kBallsPerJackpot = 4000;

// The balance counter values a ball at 2.5: 5 for every 2 balls, kept in
// whole numbers so that the balance of any count is exact.
inline constexpr std::int64_t kBalancePerTwoBalls = 5;
inline constexpr double kBalancePerBall = static_cast<double>(kBalancePerTwoBalls) / 2;
inline constexpr double kBalancePerJackpot = kBalancePerBall * kBallsPerJackpot;

// The money balance of a ball count: the whole-number part of balls x 2.5,
// the fraction of a negative odd count dropped towards zero (-11 -> -27).
// Exact for every 64-bit count that a run can reach.
constexpr std::int64_t balanceOf(std::int64_t ballsHeld) {
    // b = 2q + r: 2.5 b = 5q + 2.5 r, and integer division drops the half of
    // 2.5 r towards zero, as it drops q's remainder.
    return ballsHeld / 2 * kBalancePerTwoBalls + ballsHeld % 2 * kBalancePerTwoBalls / 2;
}

} // namespace karamerio
