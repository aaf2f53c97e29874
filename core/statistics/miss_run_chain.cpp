#include "core/statistics/miss_run_chain.h"

#include <algorithm>
#include <cmath>

namespace karamerio {

MissRunChain::MissRunChain(std::int64_t run)
    : size_(static_cast<std::size_t>(run)), values_(size_, 0.0) {
    values_[0] = 1;
}

void MissRunChain::play(std::int64_t games, double p) {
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

double MissRunChain::step(double p) {
    const double miss = 1 - p;
    const std::size_t last = (zero_ + size_ - 1) % size_; // misses: run - 1
    const double lost = miss * values_[last] * scale_;
    if (lost >= 1) {
        logAlive_ = -INFINITY;
        return 1;
    }
    // log(1 - lost), by its series where lost is small (the terms left out
    // are below lost^5 / 5 < 2e-26 a game): a call of log1p a game was a
    // third of a long run's cost.
    logAlive_ += lost < 1e-5 ? -lost * (1 + lost * (0.5 + lost * (1.0 / 3 + lost * 0.25)))
                             : std::log1p(-lost);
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

} // namespace karamerio
