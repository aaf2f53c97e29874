#include "core/statistics/session_plan.h"

#include <cassert>
#include <limits>
#include <vector>

#include "core/machine/machine_state.h"
#include "core/machine/money.h"

namespace karamerio {

namespace {

// A state of the chain below this chance, at either end of the band, is
// dropped and its chance added to leftOut: each state is dropped at most
// once, so leftOut stays below (games + 1) x 10^-30.
constexpr double kNegligible = 1e-30;
// A line that is absent is this far away in jackpots: far enough never to be
// reached, near enough that no sum with a count of games overflows.
constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::max() / 4;
// How many games the chain plays between two looks at the stop request.
constexpr std::int64_t kStopCheckPeriod = 4096;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// The balls the games from a standing book. The machine rounds the balls
// held after paying, halves to even, so a half-ball cost books one ball more
// or less from an odd count; the first game leaves an even count behind (and
// a jackpot's 4000 keeps it even), so every later game books the same.
struct Booking {
    std::int64_t first = 0;
    std::int64_t then = 0;
    std::int64_t after(std::int64_t games) const {
        return games == 0 ? 0 : first + (games - 1) * then;
    }
};

Booking bookingFrom(std::int64_t balls, float efficiency) {
    const std::int64_t afterFirst = subtractRounded(balls, efficiency);
    return {balls - afterFirst, afterFirst - subtractRounded(afterFirst, efficiency)};
}

// The most balls whose balance has lost the budget, and the fewest whose
// balance has reached the target: near 2 balls for every 5 yen, settled by
// the balance's own rounding (balanceOf is non-decreasing in the balls).
std::int64_t mostBallsGone(std::int64_t budget) {
    const SessionPlan line{budget, std::nullopt, 0};
    std::int64_t balls = floorDiv(-2 * budget, 5);
    while (lineReached(line, balanceOf(balls + 1))) {
        ++balls;
    }
    while (!lineReached(line, balanceOf(balls))) {
        --balls;
    }
    return balls;
}

std::int64_t fewestBallsReaching(std::int64_t target) {
    const SessionPlan line{std::nullopt, target, 0};
    std::int64_t balls = ceilDiv(2 * target, 5);
    while (lineReached(line, balanceOf(balls - 1))) {
        --balls;
    }
    while (!lineReached(line, balanceOf(balls))) {
        ++balls;
    }
    return balls;
}

// Where each line stands in jackpots after g more games: the balls held are
// held - booked(g) + 4000 k, so a line in balls is a line in k that moves up
// by at most one jackpot a game (a game books at most 4000 balls).
class Thresholds {
public:
    Thresholds(const RunStanding& standing, const SessionPlan& plan)
        : booking_(bookingFrom(standing.ballsHeld, standing.settings.spinEfficiency)) {
        assert(booking_.first >= 0 && booking_.first <= kBallsPerJackpot);
        assert(booking_.then >= 0 && booking_.then <= kBallsPerJackpot);
        if (plan.budget) {
            goneBalls_ = mostBallsGone(*plan.budget) - standing.ballsHeld;
        }
        if (plan.target) {
            reachedBalls_ = fewestBallsReaching(*plan.target) - standing.ballsHeld;
        }
    }
    // The budget is gone after g games with at most this many jackpots.
    std::int64_t gone(std::int64_t g) const {
        return goneBalls_ ? floorDiv(*goneBalls_ + booking_.after(g), kBallsPerJackpot) : -kNoLine;
    }
    // The target is reached after g games with at least this many.
    std::int64_t reached(std::int64_t g) const {
        return reachedBalls_ ? ceilDiv(*reachedBalls_ + booking_.after(g), kBallsPerJackpot)
                             : kNoLine;
    }

private:
    Booking booking_;
    std::optional<std::int64_t> goneBalls_;    // relative to the balls held
    std::optional<std::int64_t> reachedBalls_; // likewise
};

// The chances of the sessions still being played, by their jackpot count
// k = first() .. first() + size - 1.
class Band {
public:
    bool empty() const { return head_ == mass_.size(); }
    double total() const {
        double sum = 0;
        for (std::size_t i = head_; i < mass_.size(); ++i) {
            sum += mass_[i];
        }
        return sum;
    }

    // One more game: each count stays with q or moves up one with 1 - q.
    // The jackpot's share is taken as 1 - q, exactly what q leaves, so that
    // no chance is made or lost with every game (1/D + (1 - 1/D) in doubles
    // is 1 only to within 10^-16, which over 10^6 games would add up).
    void play(double q) {
        const double p = 1 - q;
        double below = 0;
        for (std::size_t i = head_; i < mass_.size(); ++i) {
            const double here = mass_[i];
            mass_[i] = here * q + below * p;
            below = here;
        }
        mass_.push_back(below * p);
    }

    // Removes the counts at or below k and returns their chance.
    double takeAtMost(std::int64_t k) {
        double sum = 0;
        while (!empty() && first_ <= k) {
            sum += popFront();
        }
        return sum;
    }
    // Removes the counts at or above k and returns their chance.
    double takeAtLeast(std::int64_t k) {
        double sum = 0;
        while (!empty() && last() >= k) {
            sum += popBack();
        }
        return sum;
    }
    // Empties the counts in [low, high] and returns their chance.
    double takeBetween(std::int64_t low, std::int64_t high) {
        double sum = 0;
        for (std::int64_t k = std::max(low, first_); k <= std::min(high, last()); ++k) {
            double& m = mass_[head_ + static_cast<std::size_t>(k - first_)];
            sum += m;
            m = 0;
        }
        return sum;
    }
    // Drops the negligible counts at both ends and returns their chance.
    double trimNegligible() {
        double sum = 0;
        while (!empty() && mass_[head_] < kNegligible) {
            sum += popFront();
        }
        while (!empty() && mass_.back() < kNegligible) {
            sum += popBack();
        }
        if (head_ > 1024 && head_ * 2 > mass_.size()) {
            mass_.erase(mass_.begin(), mass_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return sum;
    }

private:
    std::int64_t last() const {
        return first_ + static_cast<std::int64_t>(mass_.size() - head_) - 1;
    }
    double popFront() {
        ++first_;
        return mass_[head_++];
    }
    double popBack() {
        const double m = mass_.back();
        mass_.pop_back();
        return m;
    }

    std::vector<double> mass_{1.0}; // a session starts with no jackpot, for sure
    std::size_t head_ = 0;          // the first count still held
    std::int64_t first_ = 0;
};

// The sessions that have ended, game by game, into the law.
class Tally {
public:
    void end(std::int64_t game, double ruin, double target) {
        law_.ruinChance += ruin;
        law_.targetChance += target;
        ended_ += ruin + target;
        weightedGames_ += static_cast<double>(game) * (ruin + target);
        while (levels_ < std::size(kSessionLevels) && ended_ >= kSessionLevels[levels_]) {
            quantile(levels_++) = game;
        }
    }
    void leaveOut(double chance) { law_.leftOut += chance; }

    // The rest end when the time runs out, after `games` games.
    SessionLaw finish(std::int64_t games, double neither) {
        law_.neitherChance = neither;
        law_.gamesMean = weightedGames_ + static_cast<double>(games) * neither;
        while (levels_ < std::size(kSessionLevels)) {
            quantile(levels_++) = games;
        }
        return law_;
    }

private:
    std::int64_t& quantile(std::size_t level) {
        return level == 0 ? law_.gamesP05 : level == 1 ? law_.gamesP50 : law_.gamesP95;
    }

    SessionLaw law_;
    double ended_ = 0;
    double weightedGames_ = 0;
    std::size_t levels_ = 0;
};

} // namespace

std::optional<SessionEnd> lineReached(const SessionPlan& plan, std::int64_t balance) {
    if (plan.budget && balance <= -*plan.budget) {
        return SessionEnd::Budget;
    }
    if (plan.target && balance >= *plan.target) {
        return SessionEnd::Target;
    }
    return std::nullopt;
}

std::optional<PlanFault> planFault(const RunStanding& standing, const SessionPlan& plan) {
    const auto far = [](const std::optional<std::int64_t>& line) {
        return line && (*line > kFarthestLine || *line < -kFarthestLine);
    };
    if (plan.budget && *plan.budget <= 0) {
        return PlanFault::BudgetNotPositive;
    }
    if (far(plan.budget) || far(plan.target)) {
        return PlanFault::LineTooFar;
    }
    if (plan.games < 0 || plan.games > kMostSessionGames) {
        return PlanFault::GamesOutOfRange;
    }
    const std::int64_t balance = balanceOf(standing.ballsHeld);
    if (plan.budget && balance < -*plan.budget) {
        return PlanFault::BudgetAlreadySpent;
    }
    if (plan.target && *plan.target < balance) {
        return PlanFault::TargetBelowBalance;
    }
    return std::nullopt;
}

std::optional<SessionLaw> sessionLaw(const RunStanding& standing, const SessionPlan& plan,
                                     std::stop_token stop) {
    assert(!planFault(standing, plan));
    const Thresholds lines(standing, plan);
    const double q = 1 - 1.0 / standing.settings.jackpotDenominator;
    const std::int64_t games = plan.games;
    // A count above lastGone can no longer lose the budget (the count never
    // falls, the line never rises past it); one below lastReached - (games
    // left) can no longer reach the target, even with a jackpot every game.
    // A count that can reach neither plays out the time: it is lumped.
    const std::int64_t lastGone = lines.gone(games);
    const std::int64_t lastReached = lines.reached(games);
    Band band;
    Tally tally;
    double lumped = band.takeBetween(lastGone + 1, lastReached - games - 1);
    tally.leaveOut(band.trimNegligible());
    for (std::int64_t g = 1; g <= games && !band.empty(); ++g) {
        if (g % kStopCheckPeriod == 0 && stop.stop_requested()) {
            return std::nullopt;
        }
        band.play(q);
        const double ruin = band.takeAtMost(lines.gone(g));
        const double target = band.takeAtLeast(lines.reached(g));
        tally.end(g, ruin, target);
        lumped += band.takeBetween(lastGone + 1, lastReached - (games - g) - 1);
        tally.leaveOut(band.trimNegligible());
    }
    return tally.finish(games, lumped + band.total());
}

} // namespace karamerio
