/*
 * Takes in a run one game at a time and turns jackpot counts into a range of odds. Each game's
 * balls held replace the last figure, while the counts and stores accumulate until clear.
 */
#include "core/statistics/run_statistics.h"

#include <cmath>
#include <limits>

namespace karamerio {

void RunStatistics::record(const PlayedGame& game) {
    ballsHeld_ = game.ballsHeld;
    // Counted before the jackpot is looked at, so a drought includes the game that ends it: a
    // jackpot on the first game adds 1.
    ++openDrought_;
    if (game.jackpot) {
        ++jackpots_;
        droughts_.add(openDrought_);
        openDrought_ = 0;
    }
    reaches_ += game.reach ? 1 : 0;
    slump_.add(balanceOf(game.ballsHeld), game.jackpot);
    ledger_.add(game.settings, game.jackpot);
}

std::int64_t RunStatistics::balance() const {
    return balanceOf(ballsHeld_);
}

void RunStatistics::clear() {
    slump_.clear();
    droughts_.clear();
    ledger_.clear();
    jackpots_ = 0;
    reaches_ = 0;
    ballsHeld_ = 0;
    openDrought_ = 0;
}

OddsInterval observedOdds(std::int64_t games, std::int64_t jackpots) {
    constexpr double kZ = 1.959963984540054; // the two-sided 95 % point
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (games <= 0) {
        return {kInfinity, kInfinity, kInfinity}; // nothing observed yet
    }
    const double n = static_cast<double>(games);
    const double k = static_cast<double>(jackpots);
    const double z2 = kZ * kZ;
    const double centre = (k + z2 / 2) / (n + z2);
    const double half = kZ * std::sqrt(k * (n - k) / n + z2 / 4) / (n + z2);
    const double pLow = std::max(0.0, centre - half);
    const double pHigh = std::min(1.0, centre + half);
    // Turning round swaps the ends: the highest probability gives the lowest x. No jackpot in 100
    // games gives pHigh near 0.037, so low is about 27.
    return {jackpots > 0 ? n / k : kInfinity, 1.0 / pHigh, pLow > 0 ? 1.0 / pLow : kInfinity};
}

} // namespace karamerio
