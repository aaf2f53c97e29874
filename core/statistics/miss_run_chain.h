#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace karamerio {

// The chance that no `run` misses in a row have come, game by game: the
// distribution of the current run of misses (0 .. run-1) among the games
// that have not had one, in a ring so that a game moves no entries. The
// entries are kept divided by a common scale, which a miss multiplies by its
// probability. A copy goes on from where the original stood.
class MissRunChain {
public:
    explicit MissRunChain(std::int64_t run);

    // `games` games at jackpot probability p. A stretch long enough for the
    // chain to have forgotten where it started (36/p games and twice the
    // run: what is left of the start is below e^-36) goes on at the rate its
    // last game lost, without playing the rest.
    void play(std::int64_t games, double p);
    // log P(no such run yet).
    double logAlive() const { return logAlive_; }

private:
    // One game; returns the share of the games alive before it that it ended.
    double step(double p);

    std::size_t size_;
    std::vector<double> values_;
    std::size_t zero_ = 0;
    double scale_ = 1;
    double logAlive_ = 0;
};

} // namespace karamerio
