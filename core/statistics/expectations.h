#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/settings/machine_settings.h"
#include "core/statistics/jackpot_law.h"

namespace karamerio {

// What one game is worth on average under a set of settings, derived from
// the start lottery's rule (r = D u rounded, halves to even, u in [0, 1)).
//
// r takes 0 with probability 1/(2D), each of 1..D-1 with 1/D and D with
// 1/(2D). The jackpot is r = 3, so its probability is exactly 1/D. The reach
// counter counts the reaches and the jackpots: r below T = D p (in float)
// and r not 3, or r = 3.
struct GameExpectation {
    double jackpotProbability = 0; // p = 1/D
    double reachProbability = 0;   // a game adds to the reach counter
    double ballsPaid = 0;          // 4000 p
    double ballsBooked = 0;        // what a game costs as the machine rounds it
    double frames = 0;             // the mean length of a game's script, in frames
};

GameExpectation expectationOf(const MachineSettings& settings);

// The balls one game books for a cost: the machine rounds the balls held
// after paying, halves to even, so a cost of x.5 depends on the count's
// parity. The count of a run is even from the start and stays even with a
// half-ball cost (x.5 rounds to an even result; jackpots pay an even 4000),
// so the cost booked from an even count is the one a run of those settings
// pays game after game.
std::int64_t ballsBookedPerGame(float spinEfficiency);

// The sums of a run's expectations at some game.
struct ExpectedTotals {
    double ballsPaid = 0;
    double ballsBooked = 0;
    double reaches = 0;
    // The variance of the jackpot count, the sum of p (1 - p) over the games.
    double jackpotVariance = 0;
};

// The expectations of a run, stretch by stretch with the settings in force
// then. Recording a game is O(1); the sums at any game are read back from
// the stretch that holds it, so the expected line can be drawn through the
// whole run. The stretches are bounded: past kMaxStretches (only a script
// changing settings constantly gets there) neighbouring old stretches are
// merged, which keeps the sums exact at every kept boundary.
class ExpectationLedger {
public:
    static constexpr std::size_t kMaxStretches = 512;

    void add(const MachineSettings& settings);
    void clear();

    std::int64_t games() const { return games_; }
    ExpectedTotals totalsAt(std::int64_t game) const;
    ExpectedTotals totals() const { return totalsAt(games_); }
    std::size_t stretchCount() const { return used_; }
    std::int64_t stretchStart(std::size_t index) const { return stretches_[index].firstGame; }
    // The games of each stretch up to `game` with their jackpot probability
    // (a merged stretch has the average of its games), for the law of the
    // jackpot count.
    std::vector<JackpotStretch> jackpotStretches(std::int64_t game) const;
    // Changes whenever the stretches already recorded change (a merge, a
    // fresh run), so that what was computed from them can be kept until then.
    std::uint64_t revision() const { return revision_; }

private:
    // A saved run's file writes and reads the fields (core/saving).
    friend struct RecordFields;
    // And its checks, that a file's fields are a state a run can reach.
    friend struct RecordChecks;
    struct Stretch {
        std::int64_t firstGame = 0; // games before it
        ExpectedTotals atStart;
        GameExpectation perGame;
        // The settings it was recorded with; a merged stretch has none.
        MachineSettings settings;
        bool merged = false;
    };
    void mergeOldest();

    std::array<Stretch, kMaxStretches> stretches_{};
    std::size_t used_ = 0;
    std::int64_t games_ = 0;
    std::uint64_t revision_ = 0;
};

bool sameExpectation(const MachineSettings& a, const MachineSettings& b);

} // namespace karamerio
