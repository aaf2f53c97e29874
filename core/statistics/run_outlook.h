#pragma once

#include <cstdint>

#include "core/statistics/balance_outlook.h"
#include "core/statistics/drought_law.h"
#include "core/statistics/expectations.h"

namespace karamerio {

// The points of the balance's law that a spread of runs is compared with.
inline constexpr double kPointLow = 0.05;
inline constexpr double kPointMiddle = 0.50;
inline constexpr double kPointHigh = 0.95;

// What the laws of a run's jackpot count and longest drought say about the
// run at its end, given what it did: the data window's statistics and the
// report's expected block are these figures.
struct RunOutlook {
    BalanceOutlook balance;
    // The balance at the smallest jackpot count whose cumulative chance
    // reaches 5, 50 and 95 %.
    std::int64_t balanceLow = 0;
    std::int64_t balanceMiddle = 0;
    std::int64_t balanceHigh = 0;
    // P(at least as many jackpots as the run had).
    double atLeastTheseJackpots = 0;
    // P(a drought at least as long as the run's longest, within its games).
    DroughtLaw::Chance longestDrought;
    // The longest drought's 5, 50 and 95 % points (only when asked for).
    std::int64_t longestLow = 0;
    std::int64_t longestMiddle = 0;
    std::int64_t longestHigh = 0;
    // Every figure above is exact (to rounding): none approximated.
    bool exact = true;
};

struct RunFacts {
    std::int64_t jackpots = 0;
    std::int64_t longestDrought = 0; // the open drought included
    std::int64_t ballsBooked = 0;
};

// `droughtPoints`: whether to find the longest drought's points, a few dozen
// passes of its chain.
// `cache`, where given, keeps the drought chance's chain between the
// outlooks of a run that goes on.
RunOutlook runOutlook(const OddsHistory& odds, const RunFacts& facts, bool droughtPoints,
                      DroughtChainCache* cache = nullptr);
RunOutlook runOutlook(const ExpectationLedger& ledger, const RunFacts& facts, bool droughtPoints,
                      DroughtChainCache* cache = nullptr);

} // namespace karamerio
