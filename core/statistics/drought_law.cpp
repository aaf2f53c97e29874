#include "core/statistics/drought_law.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace karamerio {

namespace {

// The chance that no `run` misses in a row have come, game by game: the
// distribution of the current run of misses (0 .. run-1) among the games
// that have not had one, in a ring so that a game moves no entries. The
// entries are kept divided by a common scale, which a miss multiplies by its
// probability.
class MissRunChain {
public:
    explicit MissRunChain(std::int64_t run)
        : size_(static_cast<std::size_t>(run)), values_(size_, 0.0) {
        values_[0] = 1;
    }

    // `games` games at jackpot probability p.
    void play(std::int64_t games, double p) {
        const double settled = std::ceil(36 / std::max(p, 1e-300)) + 2.0 * static_cast<double>(size_);
        const std::int64_t exactGames =
            std::min(games, static_cast<std::int64_t>(std::min(settled, 9e18)));
        double lost = 0;
        for (std::int64_t g = 0; g < exactGames && logAlive_ > -INFINITY; ++g) {
            lost = step(p);
        }
        if (games > exactGames && logAlive_ > -INFINITY) {
            // Settled: every further game loses the same share.
            logAlive_ += static_cast<double>(games - exactGames) * std::log1p(-lost);
        }
    }

    double logAlive() const { return logAlive_; }

private:
    // One game; returns the share of the games alive before it that it ended.
    double step(double p) {
        const double miss = 1 - p;
        const std::size_t last = (zero_ + size_ - 1) % size_; // misses: run - 1
        const double lost = miss * values_[last] * scale_;
        if (lost >= 1) {
            logAlive_ = -INFINITY;
            return 1;
        }
        logAlive_ += std::log1p(-lost);
        // The slot of run - 1 misses becomes that of none: a jackpot from
        // any run; the others move up one miss.
        scale_ *= miss / (1 - lost);
        zero_ = last;
        if (scale_ < 1e-250 || scale_ > 1e250) {
            for (double& v : values_) {
                v *= scale_;
            }
            scale_ = 1;
        }
        values_[zero_] = p / (1 - lost) / scale_;
        return lost;
    }

    std::size_t size_;
    std::vector<double> values_;
    std::size_t zero_ = 0;
    double scale_ = 1;
    double logAlive_ = 0;
};

} // namespace

DroughtLaw::DroughtLaw(const OddsHistory& odds) : odds_(odds) {
    for (const JackpotStretch& s : odds_.played) {
        games_ += std::max<std::int64_t>(0, s.games);
    }
    lowest_ = odds_.lowestUnordered;
    highest_ = odds_.highestUnordered;
}

double DroughtLaw::chanceWith(std::int64_t length, double unordered) const {
    if (length <= 1) {
        return games_ > 0 ? 1.0 : 0.0;
    }
    // Games 1 .. n-1 and a run of length-1 misses.
    std::int64_t left = games_ - 1;
    if (length - 1 > left) {
        return 0;
    }
    MissRunChain chain(length - 1);
    std::int64_t skip = odds_.unorderedGames;
    if (skip > 0) {
        const std::int64_t m = std::min(skip, left);
        chain.play(m, unordered);
        left -= m;
    }
    for (const JackpotStretch& s : odds_.played) {
        std::int64_t m = std::max<std::int64_t>(0, s.games);
        const std::int64_t skipped = std::min(m, skip);
        skip -= skipped;
        m = std::min(m - skipped, left);
        if (m > 0) {
            chain.play(m, std::clamp(s.probability, 0.0, 1.0));
            left -= m;
        }
    }
    return std::clamp(-std::expm1(chain.logAlive()), 0.0, 1.0);
}

DroughtLaw::Chance DroughtLaw::atLeast(std::int64_t length) const {
    const auto it = known_.find(length);
    if (it != known_.end()) {
        return it->second;
    }
    Chance c;
    if (odds_.unorderedGames == 0 || lowest_ == highest_) {
        c.chance = chanceWith(length, highest_);
        // Odds known only as averages bound nothing.
        c.exact = isExact();
        c.error = c.exact ? 0.0 : 1.0;
    } else {
        // Fewer misses in a row at the higher probability.
        const double low = chanceWith(length, highest_);
        const double high = chanceWith(length, lowest_);
        c.chance = (low + high) / 2;
        c.error = (high - low) / 2;
        c.exact = false;
    }
    return known_.emplace(length, c).first->second;
}

std::int64_t DroughtLaw::quantile(double level) const {
    if (games_ <= 0 || level <= 0) {
        return 0;
    }
    // P(longest <= k) = 1 - P(longest >= k + 1) grows with k; from 1 (a
    // drought of at least one game) to n, found by doubling then halving.
    const auto reaches = [&](std::int64_t k) { return 1 - atLeast(k + 1).chance >= level; };
    std::int64_t low = 0; // does not reach
    std::int64_t high = 1;
    while (high < games_ && !reaches(high)) {
        low = high;
        high = std::min(games_, 2 * high);
    }
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (reaches(mid) ? high : low) = mid;
    }
    return high;
}

} // namespace karamerio
