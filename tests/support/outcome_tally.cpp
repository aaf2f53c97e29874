/*
 * Replays a game's recorded draws through drawStartLottery and books the outcome. A wrong number
 * of draws is noted, yet the game still counts. Games must be added in order of play, since balls
 * and gamesSinceJackpot carry over.
 */
#include "tests/support/outcome_tally.h"

#include <cmath>

#include "core/machine/money.h"
#include "core/random/uniform_source.h"

namespace karamerio::testing {

namespace {

// Hands out recorded values once, in order, and notes running out.
class ReplayUniform final : public UniformSource {
public:
    explicit ReplayUniform(const std::vector<double>& values) : values_(values) {}
    double next() override {
        if (taken_ >= values_.size()) {
            // Counted even past the end, so taken() tells how many values were asked for.
            ++taken_;
            ranOut_ = true;
            return 0.0;
        }
        return values_[taken_++];
    }
    std::size_t taken() const { return taken_; }
    bool ranOut() const { return ranOut_; }

private:
    // Not a copy: the vector must outlive the replay.
    const std::vector<double>& values_;
    std::size_t taken_ = 0;
    bool ranOut_ = false;
};

} // namespace

std::int64_t ballsAfterGame(std::int64_t held, float cost) {
    const long double exact = static_cast<long double>(held) - static_cast<long double>(cost);
    // In the default rounding mode 10 - 2.5 gives 8, and so does 11 - 2.5.
    return static_cast<std::int64_t>(std::nearbyintl(exact));
}

std::int64_t balanceFor(std::int64_t balls) {
    // 3 balls give 7, from 7.5.
    return static_cast<std::int64_t>(std::truncl(static_cast<long double>(balls) * 2.5L));
}

LotteryResult OutcomeTally::addGame(const std::vector<double>& drawn) {
    ReplayUniform replay(drawn);
    const LotteryResult result = drawStartLottery(settings_, replay);
    // The 2 is added on this side because size() - 2 would wrap on a shorter vector.
    if (replay.ranOut() || replay.taken() + 2 != drawn.size()) {
        ++drawMismatches;
    }
    ++games;
    balls = ballsAfterGame(balls, settings_.spinEfficiency);
    // Needs the previous game's flag, so it must precede the next line; a jackpot game itself
    // still extends the old count.
    gamesSinceJackpot = lastWasJackpot ? 1 : gamesSinceJackpot + 1;
    lastWasJackpot = result.outcome == LotteryOutcome::Jackpot;
    switch (result.outcome) {
    case LotteryOutcome::Jackpot:
        ++jackpots;
        ++reaches;
        balls += kBallsPerJackpot;
        lastJackpotDigit = result.leftDigit;
        break;
    case LotteryOutcome::Reach:
        ++reaches;
        break;
    case LotteryOutcome::Miss:
        ++misses;
        break;
    }
    return result;
}

} // namespace karamerio::testing
