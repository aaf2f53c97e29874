#pragma once

#include <cstdint>

#include "core/machine/machine_state.h"
#include "core/settings/machine_settings.h"
#include "core/statistics/drought_histogram.h"
#include "core/statistics/expectations.h"
#include "core/statistics/slump_store.h"

namespace karamerio {

// One game as the counters publish it once it has been played out.
struct PlayedGame {
    std::int64_t ballsHeld = 0; // after the game
    bool jackpot = false;
    bool reach = false;       // jackpots included, like the reach counter
    MachineSettings settings; // in force when it was composed
};

// The record of a run behind the data window: the balance summary, the
// droughts, the expectations and the counts. Everything here is O(1) a game
// and fixed in size.
//
// A game is composed (and booked) before its frames are played; the counters
// show it only once the next game is composed. The record follows the
// counters: a composed game is held until the next one comes, so a jackpot
// never shows here before the drums have stopped on it.
class RunStatistics {
public:
    // After a tick that composed a game: the state as booked, the settings
    // it was composed with.
    void gameComposed(const MachineState& state, const MachineSettings& settings);
    // Everything back to the start of a run; the game being played is
    // forgotten with the rest.
    void clear();

    std::int64_t games() const { return slump_.games(); }
    std::int64_t jackpots() const { return jackpots_; }
    std::int64_t reaches() const { return reaches_; }
    std::int64_t ballsPaid() const { return jackpots_ * kBallsPaid; }
    std::int64_t ballsBooked() const { return ballsPaid() - ballsHeld_; }
    std::int64_t balance() const;
    // Games since the latest jackpot (since the start before the first).
    std::int64_t openDrought() const { return openDrought_; }

    const SlumpStore& slump() const { return slump_; }
    const DroughtHistogram& droughts() const { return droughts_; }
    const ExpectationLedger& expectations() const { return ledger_; }

    // One played-out game straight into the record: what gameComposed()
    // does for the game before, and how tests and benchmarks script a run.
    void record(const PlayedGame& game);

private:
    // A saved run's file writes and reads the fields (core/saving).
    friend struct RecordFields;
    static constexpr std::int64_t kBallsPaid = 4000;

    SlumpStore slump_;
    DroughtHistogram droughts_;
    ExpectationLedger ledger_;
    PlayedGame pending_;
    bool hasPending_ = false;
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
