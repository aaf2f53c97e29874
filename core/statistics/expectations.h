#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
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

// The jackpot probabilities a run was played at, for the laws of its
// jackpot count and its droughts.
struct OddsHistory {
    // Stretches at one probability. The first `unorderedGames` games are
    // given as their games at each probability, in no particular order (a run
    // of more stretches than the ledger keeps); the rest in the order played.
    std::vector<JackpotStretch> played;
    std::int64_t unorderedGames = 0;
    // The range of the probabilities among the unordered games.
    double lowestUnordered = 0;
    double highestUnordered = 0;
    // False where the games at each probability are not known at all (a run
    // file of an earlier version that had merged its stretches): `played`
    // then gives the merged stretches at their average probability.
    bool countKnown = true;
};

// One stretch of settings of a run as a report lists it.
struct StretchSummary {
    std::int64_t firstGame = 0; // games before it
    std::int64_t games = 0;
    // The settings played; none for stretches merged in a long run.
    bool merged = false;
    MachineSettings settings;
    std::int64_t jackpots = 0; // observed; -1 where a file of an earlier version lacks it
    double expectedJackpots = 0;
};

// The expectations of a run, stretch by stretch with the settings in force
// then. Recording a game is O(1); the sums at any game are read back from
// the stretch that holds it, so the expected line can be drawn through the
// whole run. The stretches are bounded: past kMaxStretches (only a script
// changing settings constantly gets there) neighbouring old stretches are
// merged, which keeps the sums exact at every kept boundary, and the games
// merged are kept counted by jackpot denominator, so that the law of the
// jackpot count stays exact from the end of the merged stretches on.
class ExpectationLedger {
public:
    static constexpr std::size_t kMaxStretches = 512;

    void add(const MachineSettings& settings, bool jackpot);
    void clear();

    std::int64_t games() const { return games_; }
    ExpectedTotals totalsAt(std::int64_t game) const;
    ExpectedTotals totals() const { return totalsAt(games_); }
    std::size_t stretchCount() const { return used_; }
    std::int64_t stretchStart(std::size_t index) const { return stretches_[index].firstGame; }
    // The jackpot probabilities of the games up to `game`.
    OddsHistory oddsUpTo(std::int64_t game) const;
    std::vector<StretchSummary> summaries() const;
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
        // A merged stretch has the average of its games.
        GameExpectation perGame;
        // The settings it was recorded with; a merged stretch keeps its first
        // piece's, which say nothing of the games merged into it.
        MachineSettings settings;
        bool merged = false;
        std::int64_t jackpots = 0; // observed
    };
    void mergeOldest();
    std::int64_t mergedGames() const;
    std::int64_t stretchEnd(std::size_t index) const {
        return index + 1 < used_ ? stretches_[index + 1].firstGame : games_;
    }

    std::array<Stretch, kMaxStretches> stretches_{};
    std::size_t used_ = 0;
    std::int64_t games_ = 0;
    std::uint64_t revision_ = 0;
    // The merged stretches' games by jackpot denominator: at most one entry
    // for each the settings allow.
    std::map<std::int16_t, std::int64_t> mergedByDenominator_;
    // False once a file of an earlier version gave merged stretches without
    // their games by denominator, or their jackpots.
    bool mergedOddsKnown_ = true;
    bool jackpotsKnown_ = true;
};

bool sameExpectation(const MachineSettings& a, const MachineSettings& b);

} // namespace karamerio
