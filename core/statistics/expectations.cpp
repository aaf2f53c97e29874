#include "core/statistics/expectations.h"

#include <cmath>

#include "core/drums/start_lottery.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"

namespace karamerio {

namespace {

// P(r < t) for r = D u rounded: 0 with 1/(2D), then 1/D per integer.
double drawBelow(double d, double t) {
    if (t <= 0) {
        return 0;
    }
    const double values = std::ceil(t); // r = 0 .. ceil(t) - 1
    if (values > d) {
        return 1;
    }
    return (values - 0.5) / d;
}

ExpectedTotals advance(const ExpectedTotals& from, const GameExpectation& game, double games) {
    const double p = game.jackpotProbability;
    return {from.ballsPaid + games * game.ballsPaid, from.ballsBooked + games * game.ballsBooked,
            from.reaches + games * game.reachProbability,
            from.jackpotVariance + games * p * (1 - p)};
}

} // namespace

std::int64_t ballsBookedPerGame(float spinEfficiency) {
    return -subtractRounded(0, spinEfficiency);
}

GameExpectation expectationOf(const MachineSettings& settings) {
    const double d = settings.jackpotDenominator;
    // The threshold exactly as the lottery forms it: D p in double, then float.
    const float threshold = static_cast<float>(d * static_cast<double>(settings.reachProbability));
    const double t = static_cast<double>(threshold);
    GameExpectation game;
    game.jackpotProbability = 1.0 / d;
    const double jackpotInReach = t > kJackpotNumber ? game.jackpotProbability : 0.0;
    game.reachProbability = drawBelow(d, t) - jackpotInReach + game.jackpotProbability;
    game.ballsPaid = kBallsPerJackpot * game.jackpotProbability;
    game.ballsBooked = static_cast<double>(ballsBookedPerGame(settings.spinEfficiency));
    return game;
}

bool sameExpectation(const MachineSettings& a, const MachineSettings& b) {
    return a.jackpotDenominator == b.jackpotDenominator &&
           a.reachProbability == b.reachProbability && a.spinEfficiency == b.spinEfficiency;
}

void ExpectationLedger::add(const MachineSettings& settings) {
    if (used_ == 0 || stretches_[used_ - 1].merged ||
        !sameExpectation(stretches_[used_ - 1].settings, settings)) {
        if (used_ == kMaxStretches) {
            mergeOldest();
        }
        Stretch next;
        next.firstGame = games_;
        next.atStart = used_ == 0 ? ExpectedTotals{} : totals();
        next.perGame = expectationOf(settings);
        next.settings = settings;
        stretches_[used_++] = next;
    }
    ++games_;
}

void ExpectationLedger::mergeOldest() {
    // Pairs of the older half become one stretch each, with the average of
    // their games; the sums at the kept boundaries are untouched. The jackpot
    // probability is not averaged: a merged stretch's variance is drawn
    // between its ends (totalsAt).
    const std::size_t half = used_ / 2;
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < half; i += 2) {
        const Stretch& a = stretches_[i];
        const std::int64_t end = stretches_[i + 2].firstGame;
        const ExpectedTotals& e = stretches_[i + 2].atStart;
        const double n = static_cast<double>(end - a.firstGame);
        Stretch merged = a;
        merged.merged = true;
        if (n > 0) {
            merged.perGame.ballsPaid = (e.ballsPaid - a.atStart.ballsPaid) / n;
            merged.perGame.ballsBooked = (e.ballsBooked - a.atStart.ballsBooked) / n;
            merged.perGame.reachProbability = (e.reaches - a.atStart.reaches) / n;
        }
        stretches_[out++] = merged;
    }
    const std::size_t keptFrom = half - half % 2;
    for (std::size_t i = keptFrom; i < used_; ++i) {
        stretches_[out++] = stretches_[i];
    }
    used_ = out;
}

void ExpectationLedger::clear() {
    used_ = 0;
    games_ = 0;
}

ExpectedTotals ExpectationLedger::totalsAt(std::int64_t game) const {
    if (used_ == 0 || game <= 0) {
        return {};
    }
    // The last stretch starting before `game`: a binary search over the few
    // stretches, only when a window draws.
    std::size_t lo = 0;
    std::size_t hi = used_;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (stretches_[mid].firstGame < game ? lo : hi) = mid;
    }
    const Stretch& s = stretches_[lo];
    ExpectedTotals t = advance(s.atStart, s.perGame, static_cast<double>(game - s.firstGame));
    if (s.merged) {
        // The variance of a merged stretch is carried as its average too.
        const std::int64_t end = lo + 1 < used_ ? stretches_[lo + 1].firstGame : games_;
        const ExpectedTotals& e = lo + 1 < used_ ? stretches_[lo + 1].atStart : t;
        const double n = static_cast<double>(end - s.firstGame);
        const double share = n > 0 ? static_cast<double>(game - s.firstGame) / n : 0;
        t.jackpotVariance =
            s.atStart.jackpotVariance + share * (e.jackpotVariance - s.atStart.jackpotVariance);
    }
    return t;
}

} // namespace karamerio
