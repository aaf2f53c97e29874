#pragma once

#include <cstdint>
#include <map>

#include "core/statistics/expectations.h"

namespace karamerio {

// The law of a run's longest drought (the jackpot game included, or the games
// since the latest jackpot), through every stretch of settings in order, so
// that a drought across a change of settings counts as it happened.
//
// The longest drought of n games is at least L exactly when games 1 .. n-1
// hold L-1 misses in a row. A chain on the current run of misses, game by
// game, gives the chance of that; a stretch long enough for the chain to have
// forgotten where it started (36/p games and twice the run: what is left of
// the start is below e^-36) goes on at the rate its last game lost, without
// playing the rest.
//
// Where the ledger kept the oldest games only as counts by probability, no
// order is known for them: the chance is then bounded, as a run of misses
// only gets likelier when a game's jackpot probability drops, by those
// games all at their highest probability and all at their lowest. The
// chance given is the middle of the two and `error` half their distance.
// Where only the average odds of the oldest games are known (a file of an
// earlier version), they stand at their averages and nothing is exact.
class DroughtLaw {
public:
    explicit DroughtLaw(const OddsHistory& odds);

    struct Chance {
        double chance = 0;
        double error = 0; // at most this far from the exact chance
        bool exact = true;
    };
    // P(longest drought >= length).
    Chance atLeast(std::int64_t length) const;
    // The smallest K with P(longest drought <= K) >= level (0..1).
    std::int64_t quantile(double level) const;
    // Not where the odds are only averages, nor where the unordered games
    // were played at more than one probability.
    bool isExact() const {
        return odds_.unorderedGames == 0 ? odds_.countKnown : lowest_ == highest_;
    }
    std::int64_t games() const { return games_; }

private:
    // P(longest drought >= length) with the unordered games at probability
    // `unordered`, memoised by length.
    double chanceWith(std::int64_t length, double unordered) const;

    OddsHistory odds_;
    std::int64_t games_ = 0;
    double lowest_ = 0;
    double highest_ = 0;
    mutable std::map<std::int64_t, Chance> known_;
};

} // namespace karamerio
