#pragma once

#include <cstdint>

#include "core/machine/counter_board.h"
#include "core/machine/money.h"
#include "core/statistics/drought_histogram.h"
#include "core/statistics/expectations.h"
#include "core/statistics/slump_store.h"

namespace karamerio {

// The record of a run behind the data window: the balance summary, the
// droughts, the expectations and the counts. Everything here is O(1) a game
// and fixed in size.
//
// The record follows the counters: it is given each game as composition
// publishes it (CounterBoard::gamePublished), so a jackpot never shows here
// before the drums have stopped on it.
class RunStatistics {
public:
    // One game as it is published; also how tests and benchmarks script a
    // run.
    void record(const PlayedGame& game);
    // Everything back to the start of a run.
    void clear();

    std::int64_t games() const { return slump_.games(); }
    std::int64_t jackpots() const { return jackpots_; }
    std::int64_t reaches() const { return reaches_; }
    std::int64_t ballsPaid() const { return jackpots_ * kBallsPerJackpot; }
    std::int64_t ballsBooked() const { return ballsPaid() - ballsHeld_; }
    // The balls held after the latest game: where the run stands.
    std::int64_t ballsHeld() const { return ballsHeld_; }
    std::int64_t balance() const;
    // Games since the latest jackpot (since the start before the first).
    std::int64_t openDrought() const { return openDrought_; }

    const SlumpStore& slump() const { return slump_; }
    const DroughtHistogram& droughts() const { return droughts_; }
    const ExpectationLedger& expectations() const { return ledger_; }

private:
    // A saved run's file writes and reads the fields (core/saving).
    friend struct RecordFields;
    // And its checks, that a file's fields are a state a run can reach.
    friend struct RecordChecks;
    SlumpStore slump_;
    DroughtHistogram droughts_;
    ExpectationLedger ledger_;
    std::int64_t jackpots_ = 0;
    std::int64_t reaches_ = 0;
    std::int64_t ballsHeld_ = 0;
    std::int64_t openDrought_ = 0;
};

// A 95 % interval of the jackpot odds, as the x of "1/x": Wilson's score
// interval for k jackpots in n games, turned round. `high` is infinite while
// no jackpot has come.
struct OddsInterval {
    double observed = 0; // n / k; infinite before the first jackpot
    double low = 0;
    double high = 0;
};
OddsInterval observedOdds(std::int64_t games, std::int64_t jackpots);

} // namespace karamerio
