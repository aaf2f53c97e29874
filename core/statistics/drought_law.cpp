#include "core/statistics/drought_law.h"

#include "core/statistics/miss_run_chain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace karamerio {

namespace {

// `games` games of a stretch at `p` through the walk: the first of them
// passed over while unordered games are, the last game never played.
void walkThrough(DroughtChainCache::Walk& walk, std::int64_t games, double p) {
    std::int64_t m = std::max<std::int64_t>(0, games);
    const std::int64_t skipped = std::min(m, walk.skip);
    walk.skip -= skipped;
    m = std::min(m - skipped, walk.left);
    if (m > 0) {
        walk.chain.play(m, std::clamp(p, 0.0, 1.0));
        walk.left -= m;
    }
}

} // namespace

bool DroughtChainCache::Key::operator==(const Key& other) const {
    if (length != other.length || unordered != other.unordered ||
        unorderedGames != other.unorderedGames || through.size() != other.through.size()) {
        return false;
    }
    for (std::size_t i = 0; i < through.size(); ++i) {
        if (through[i].games != other.through[i].games ||
            through[i].probability != other.through[i].probability) {
            return false;
        }
    }
    return true;
}

const DroughtChainCache::Walk* DroughtChainCache::find(const Key& key) const {
    for (const auto& [kept, walk] : kept_) {
        if (kept == key) {
            return &walk;
        }
    }
    return nullptr;
}

void DroughtChainCache::keep(Key key, const Walk& walk) {
    if (kept_.size() == kKept) {
        kept_.erase(kept_.begin());
    }
    kept_.emplace_back(std::move(key), walk);
}

DroughtLaw::DroughtLaw(const OddsHistory& odds, DroughtChainCache* cache)
    : odds_(odds), cache_(cache) {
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
    // Through every stretch but the last (kept for the next law, where a
    // cache is given), then the last.
    const std::vector<JackpotStretch>& played = odds_.played;
    const std::size_t last = played.empty() ? 0 : played.size() - 1;
    DroughtChainCache::Key key;
    if (cache_ != nullptr) {
        key = {length, unordered, odds_.unorderedGames, {played.begin(), played.begin() + last}};
    }
    const DroughtChainCache::Walk* kept = cache_ != nullptr ? cache_->find(key) : nullptr;
    DroughtChainCache::Walk walk{MissRunChain(kept != nullptr ? 1 : length - 1),
                                 odds_.unorderedGames, left, left};
    if (kept != nullptr) {
        // Its games left were counted from an earlier end of the run.
        walk = *kept;
        walk.left = left - (kept->from - kept->left);
        walk.from = left;
    } else {
        if (walk.skip > 0) {
            const std::int64_t m = std::min(walk.skip, walk.left);
            walk.chain.play(m, unordered);
            walk.left -= m;
        }
        for (std::size_t i = 0; i < last; ++i) {
            walkThrough(walk, played[i].games, played[i].probability);
        }
        if (cache_ != nullptr) {
            cache_->keep(std::move(key), walk);
        }
    }
    for (std::size_t i = last; i < played.size(); ++i) {
        walkThrough(walk, played[i].games, played[i].probability);
    }
    const MissRunChain& chain = walk.chain;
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

double DroughtLaw::longerThan(std::int64_t k) const {
    double mean = 0;
    for (const JackpotStretch& s : odds_.played) {
        const double p = std::clamp(s.probability, 0.0, 1.0 - 1e-16);
        mean += static_cast<double>(s.games) * p *
                std::exp(static_cast<double>(k) * std::log1p(-p));
    }
    return mean;
}

std::int64_t DroughtLaw::guess(double level, double scale) const {
    std::int64_t low = 0;
    std::int64_t high = games_;
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (std::exp(-scale * longerThan(mid)) >= level ? high : low) = mid;
    }
    return high;
}

std::int64_t DroughtLaw::quantile(double level) const {
    if (games_ <= 0 || level <= 0) {
        return 0;
    }
    // P(longest <= k) = 1 - P(longest >= k + 1) grows with k, from 0 at k = 0
    // to 1 at k = n. Each exact look is a pass of the chain, so the search
    // starts at the Poisson estimate, corrected by the exact chance there,
    // and widens from there by doubling until it brackets the answer, then
    // halves.
    const auto below = [&](std::int64_t k) { return 1 - atLeast(k + 1).chance; };
    const auto reaches = [&](std::int64_t k) {
        return k >= games_ || (k > 0 && below(k) >= level);
    };
    std::int64_t start = std::clamp<std::int64_t>(guess(level, 1), 1, games_);
    const double there = below(start);
    if (there > 0 && there < 1 && longerThan(start) > 0) {
        start = std::clamp<std::int64_t>(guess(level, -std::log(there) / longerThan(start)), 1,
                                         games_);
    }
    std::int64_t low = start - 1; // does not reach
    std::int64_t high = start;    // reaches
    const bool above = reaches(start);
    for (std::int64_t step = 1; above ? reaches(low) : !reaches(high); step *= 2) {
        if (above) {
            high = low;
            low = std::max<std::int64_t>(0, high - step);
        } else {
            low = high;
            high = std::min(games_, low + step);
        }
    }
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (reaches(mid) ? high : low) = mid;
    }
    return high;
}

} // namespace karamerio
