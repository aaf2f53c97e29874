#include "core/statistics/expectations.h"

#include <algorithm>
#include <cmath>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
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

// The mean of b + c u rounded to a whole number, u uniform in [0, 1): the
// ends b and b + c take half a step each, so it is b + c / 2.
constexpr double meanRounded(double base, double spread) {
    return base + spread / 2;
}

// The mean frames of a game of each outcome, from the draws composition
// makes (see gameFrameCount): the right drum's k, then the middle drum's n.
double meanFrames(double jackpot, double reach) {
    const double common = kFullSpeedFrames + kHalfSpeedStepFrames * kLeftStopSteps +
                          kHalfSpeedStepFrames * meanRounded(kRightStopBase, kRightStopBase);
    // A jackpot's slow steps: 17 + the step table's element floor(4.5 u),
    // elements 0..3 with 1/4.5 each and element 4 with the half left.
    double slots = 0;
    const int whole = static_cast<int>(kJackpotStepSlots);
    for (int slot = 0; slot < whole; ++slot) {
        slots += kJackpotStepTable[static_cast<std::size_t>(slot)];
    }
    slots += (kJackpotStepSlots - whole) * kJackpotStepTable[static_cast<std::size_t>(whole)];
    const double jackpotSteps = kJackpotSlowStepsBase + slots / kJackpotStepSlots;
    const double jackpotFrames = kSlowStepFrames * jackpotSteps + kJackpotStillFrames;
    const double reachFrames =
        kSlowStepFrames * meanRounded(kReachSlowStepsBase, kReachSlowStepsSpread) +
        kOtherStillFrames;
    const double missFrames =
        kHalfSpeedStepFrames * (meanRounded(kMissStopBase, kMissStopSpread) + 1) +
        kOtherStillFrames;
    return common + jackpot * jackpotFrames + reach * reachFrames +
           (1 - jackpot - reach) * missFrames;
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
    game.frames =
        meanFrames(game.jackpotProbability, game.reachProbability - game.jackpotProbability);
    return game;
}

bool sameExpectation(const MachineSettings& a, const MachineSettings& b) {
    return a.jackpotDenominator == b.jackpotDenominator &&
           a.reachProbability == b.reachProbability && a.spinEfficiency == b.spinEfficiency;
}

void ExpectationLedger::add(const MachineSettings& settings, bool jackpot) {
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
    stretches_[used_ - 1].jackpots += jackpot ? 1 : 0;
    ++games_;
}

void ExpectationLedger::mergeOldest() {
    // Pairs of the older half become one stretch each, with the average of
    // their games; the sums at the kept boundaries are untouched. What a
    // stretch merged for the first time was played at is counted by its
    // denominator first, so the jackpot count's law does not depend on the
    // averages.
    const std::size_t half = used_ / 2;
    const std::size_t keptFrom = half - half % 2;
    for (std::size_t i = 0; i < keptFrom; ++i) {
        if (!stretches_[i].merged) {
            mergedByDenominator_[stretches_[i].settings.jackpotDenominator] +=
                stretchEnd(i) - stretches_[i].firstGame;
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < half; i += 2) {
        const Stretch& a = stretches_[i];
        const std::int64_t end = stretches_[i + 2].firstGame;
        const ExpectedTotals& e = stretches_[i + 2].atStart;
        const double n = static_cast<double>(end - a.firstGame);
        Stretch merged = a;
        merged.merged = true;
        merged.jackpots = a.jackpots + stretches_[i + 1].jackpots;
        if (n > 0) {
            merged.perGame.ballsPaid = (e.ballsPaid - a.atStart.ballsPaid) / n;
            merged.perGame.jackpotProbability = merged.perGame.ballsPaid / kBallsPerJackpot;
            merged.perGame.ballsBooked = (e.ballsBooked - a.atStart.ballsBooked) / n;
            merged.perGame.reachProbability = (e.reaches - a.atStart.reaches) / n;
        }
        stretches_[out++] = merged;
    }
    ++revision_;
    for (std::size_t i = keptFrom; i < used_; ++i) {
        stretches_[out++] = stretches_[i];
    }
    used_ = out;
}

void ExpectationLedger::clear() {
    used_ = 0;
    games_ = 0;
    mergedByDenominator_.clear();
    mergedOddsKnown_ = true;
    jackpotsKnown_ = true;
    ++revision_;
}

std::int64_t ExpectationLedger::mergedGames() const {
    std::size_t i = 0;
    while (i < used_ && stretches_[i].merged) {
        ++i;
    }
    return i == 0 ? 0 : stretchEnd(i - 1);
}

OddsHistory ExpectationLedger::oddsUpTo(std::int64_t game) const {
    OddsHistory odds;
    const std::int64_t merged = mergedGames();
    std::size_t i = 0;
    if (merged > 0 && game >= merged && mergedOddsKnown_) {
        // Past the merged stretches their games count by denominator.
        odds.unorderedGames = merged;
        odds.lowestUnordered = 1.0 / mergedByDenominator_.rbegin()->first;
        odds.highestUnordered = 1.0 / mergedByDenominator_.begin()->first;
        for (const auto& [denominator, games] : mergedByDenominator_) {
            odds.played.push_back({games, 1.0 / denominator});
        }
        while (i < used_ && stretches_[i].merged) {
            ++i;
        }
    } else if (merged > 0) {
        // Within them, only their averages are known.
        odds.countKnown = false;
    }
    for (; i < used_ && stretches_[i].firstGame < game; ++i) {
        odds.played.push_back({std::min(stretchEnd(i), game) - stretches_[i].firstGame,
                               stretches_[i].perGame.jackpotProbability});
    }
    if (!odds.countKnown && mergedOddsKnown_ && !mergedByDenominator_.empty()) {
        // Their order is not known, but the odds they were played at are.
        odds.unorderedGames = std::min(game, merged);
        odds.lowestUnordered = 1.0 / mergedByDenominator_.rbegin()->first;
        odds.highestUnordered = 1.0 / mergedByDenominator_.begin()->first;
    }
    // Otherwise (a file of an earlier version) the merged stretches stand in
    // order at their averages: all that is known of them.
    return odds;
}

std::vector<StretchSummary> ExpectationLedger::summaries() const {
    std::vector<StretchSummary> out;
    for (std::size_t i = 0; i < used_; ++i) {
        const Stretch& s = stretches_[i];
        const std::int64_t games = stretchEnd(i) - s.firstGame;
        out.push_back({s.firstGame, games, s.merged, s.settings, jackpotsKnown_ ? s.jackpots : -1,
                       static_cast<double>(games) * s.perGame.jackpotProbability});
    }
    return out;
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
