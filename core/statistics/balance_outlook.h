#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/settings/machine_settings.h"
#include "core/statistics/expectations.h"
#include "core/statistics/jackpot_law.h"

namespace karamerio {

// After a number of games the balance is fixed by the jackpot count: each
// jackpot pays 4000 balls, the games cost the balls they booked, and the
// balance is 2.5 a ball truncated as the counter truncates it. So the law
// of the jackpot count is the law of the balance.
std::int64_t balanceWith(std::int64_t jackpots, std::int64_t ballsBooked);

// What that law says about the balance.
struct BalanceOutlook {
    double mean = 0;        // the expected balance
    std::int64_t low = 0;   // the central 95 % range: the 2.5 % quantile
    std::int64_t high = 0;  // and the 97.5 % quantile
    double chanceAhead = 0; // P(balance > 0)
    bool exact = true;      // false where the law is approximated
};
inline constexpr double kRangeLow = 0.025;
inline constexpr double kRangeHigh = 0.975;

BalanceOutlook outlookOf(const JackpotLaw& law, std::int64_t ballsBooked);
// The law of the jackpot count of the games of a history of odds: exact only
// where the games at each probability are known.
JackpotLaw jackpotLawOf(const OddsHistory& odds);
// After `game` games of a run's record, and after `games` games of one
// setting (what a simulated run plays).
BalanceOutlook outlookAt(const ExpectationLedger& ledger, std::int64_t game);
BalanceOutlook outlookOf(const MachineSettings& settings, std::int64_t games);

// The expected balance and its central 95 % range over a run, for the slump
// graph: exact values at whole games (every game while the run is short,
// else at most kSamples steps of a power-of-two number of games, at the
// changes of settings at least a step apart and at the last game). The
// lines between them are straight. A point once computed is kept while the run's record keeps its
// stretches, so a refresh computes only the points that are new.
struct BandPoint {
    std::int64_t game = 0;
    double mean = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
};
class BalanceBand {
public:
    static constexpr std::int64_t kSamples = 256;

    const std::vector<BandPoint>& points(const ExpectationLedger& ledger);

private:
    std::map<std::int64_t, BandPoint> cache_;
    std::uint64_t revision_ = 0;
    bool valid_ = false;
    std::vector<BandPoint> points_;
};

} // namespace karamerio
