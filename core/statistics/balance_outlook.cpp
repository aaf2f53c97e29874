#include "core/statistics/balance_outlook.h"

#include <algorithm>
#include <cmath>

#include "core/machine/money.h"
#include "core/statistics/expectations.h"

namespace karamerio {

std::int64_t balanceWith(std::int64_t jackpots, std::int64_t ballsBooked) {
    return balanceOf(jackpots * kBallsPerJackpot - ballsBooked);
}

BalanceOutlook outlookOf(const JackpotLaw& law, std::int64_t ballsBooked) {
    BalanceOutlook o;
    o.exact = law.isExact();
    o.low = balanceWith(law.quantile(kRangeLow), ballsBooked);
    o.high = balanceWith(law.quantile(kRangeHigh), ballsBooked);
    // Ahead once the jackpots have paid more than the games booked.
    const std::int64_t enough = ballsBooked >= 0 ? ballsBooked / kBallsPerJackpot + 1 : 0;
    o.chanceAhead = law.atLeast(enough);
    o.mean = kBalancePerBall * (kBallsPerJackpot * law.mean() - static_cast<double>(ballsBooked));
    if (ballsBooked % 2 != 0) {
        // An odd count of balls is never zero, and the counter drops its
        // half towards zero: down when ahead, up when behind.
        o.mean -= 0.5 * (2 * o.chanceAhead - 1);
    }
    return o;
}

JackpotLaw jackpotLawOf(const OddsHistory& odds) {
    return JackpotLaw(odds.played, odds.countKnown);
}

BalanceOutlook outlookAt(const ExpectationLedger& ledger, std::int64_t game) {
    const auto booked = static_cast<std::int64_t>(std::llround(ledger.totalsAt(game).ballsBooked));
    return outlookOf(jackpotLawOf(ledger.oddsUpTo(game)), booked);
}

BalanceOutlook outlookOf(const MachineSettings& settings, std::int64_t games) {
    const GameExpectation game = expectationOf(settings);
    const JackpotStretch stretch{games, game.jackpotProbability};
    return outlookOf(JackpotLaw(std::span(&stretch, 1)),
                     games * ballsBookedPerGame(settings.spinEfficiency));
}

const std::vector<BandPoint>& BalanceBand::points(const ExpectationLedger& ledger) {
    if (!valid_ || ledger.revision() != revision_) {
        cache_.clear();
        revision_ = ledger.revision();
        valid_ = true;
    }
    const std::int64_t games = ledger.games();
    std::int64_t step = 1;
    while (games / step > kSamples) {
        step *= 2;
    }
    std::vector<std::int64_t> wanted;
    for (std::int64_t g = 0; g <= games; g += step) {
        wanted.push_back(g);
    }
    wanted.push_back(games);
    // The changes of settings, where the lines bend: those at least a step
    // from the one before (closer ones bend within a step of the grid).
    std::int64_t lastChange = 0;
    for (std::size_t i = 1; i < ledger.stretchCount(); ++i) {
        const std::int64_t change = ledger.stretchStart(i);
        if (change - lastChange >= step) {
            wanted.push_back(change);
            lastChange = change;
        }
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::map<std::int64_t, BandPoint> kept;
    points_.clear();
    for (const std::int64_t g : wanted) {
        const auto it = cache_.find(g);
        BandPoint point;
        if (it != cache_.end()) {
            point = it->second;
        } else {
            const BalanceOutlook o = outlookAt(ledger, g);
            point = {g, o.mean, o.low, o.high};
        }
        kept.emplace(g, point);
        points_.push_back(point);
    }
    cache_ = std::move(kept);
    return points_;
}

} // namespace karamerio
