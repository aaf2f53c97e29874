#pragma once

#include <cstdint>
#include <vector>

#include "core/drums/start_lottery.h"
#include "core/settings/machine_settings.h"

namespace karamerio::testing {

// An independent count of a run's outcomes, kept from the values each
// composed game drew: they are replayed through the start lottery, and the
// counters follow from the outcomes alone, by the machine's rules written
// here a second time (not the core's code), so that a fault in the core's
// booking shows as a difference.
class OutcomeTally {
public:
    explicit OutcomeTally(const MachineSettings& settings) : settings_(settings) {}

    // One composed game, from every value its tick drew; returns what the
    // lottery drew.
    LotteryResult addGame(const std::vector<double>& drawn);

    std::int64_t games = 0;
    std::int64_t jackpots = 0;
    std::int64_t reaches = 0; // jackpots included, as the machine counts them
    std::int64_t misses = 0;
    std::int64_t balls = 0;
    std::int64_t gamesSinceJackpot = 0; // the game after a jackpot is the first
    bool lastWasJackpot = false;
    std::int16_t lastJackpotDigit = 0;
    // Games whose values were not the lottery's followed by exactly two more
    // (the right drum's stop and the middle's steps).
    std::int64_t drawMismatches = 0;

private:
    const MachineSettings& settings_;
};

// Balls after one game: held - cost, rounded to the nearest whole ball with
// halves to even, in long double (exact at any count a run reaches).
std::int64_t ballsAfterGame(std::int64_t held, float cost);

// The balance of a ball count: 2.5 yen a ball, the fraction dropped towards
// zero.
std::int64_t balanceFor(std::int64_t balls);

} // namespace karamerio::testing
