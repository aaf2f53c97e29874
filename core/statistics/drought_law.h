#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/statistics/expectations.h"
#include "core/statistics/miss_run_chain.h"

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
class DroughtChainCache;

class DroughtLaw {
public:
    // `cache`, where given, keeps the chain through every stretch but the
    // last between laws of a run that goes on.
    explicit DroughtLaw(const OddsHistory& odds, DroughtChainCache* cache = nullptr);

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
    // The expected count of droughts of more than k games, about: one after
    // each jackpot with k misses in a row.
    double longerThan(std::int64_t k) const;
    // Where the quantile at `level` should be: the smallest k where the
    // count of longer droughts, `scale` times longerThan(k), as a Poisson
    // count, is zero with at least that chance. Where the exact search
    // starts.
    std::int64_t guess(double level, double scale) const;

    OddsHistory odds_;
    DroughtChainCache* cache_;
    std::int64_t games_ = 0;
    double lowest_ = 0;
    double highest_ = 0;
    mutable std::map<std::int64_t, Chance> known_;
};

} // namespace karamerio

namespace karamerio {

// Between the refreshes of a window over a run that goes on, the chain of
// the drought chance through every stretch but the last, for the few
// lengths asked lately: while those stretches stay as they were, the next
// chance plays only the last stretch's games.
class DroughtChainCache {
public:
    struct Walk {
        MissRunChain chain;
        std::int64_t skip = 0; // unordered games still to pass over
        std::int64_t left = 0; // games still to play
        std::int64_t from = 0; // the games it had to play at its start
    };
    struct Key {
        std::int64_t length = 0;
        double unordered = 0;
        std::int64_t unorderedGames = 0;
        std::vector<JackpotStretch> through; // the stretches played
        bool operator==(const Key& other) const;
    };
    // The walk kept for `key`, or none.
    const Walk* find(const Key& key) const;
    void keep(Key key, const Walk& walk);

private:
    static constexpr std::size_t kKept = 4;
    std::vector<std::pair<Key, Walk>> kept_; // the latest last
};

} // namespace karamerio
