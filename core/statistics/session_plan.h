#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

#include "core/settings/machine_settings.h"

namespace karamerio {

// The exact law of a session of play with a budget, a target and a time
// limit, from where a run stands.
//
// Every game of one setting books the same whole number of balls (after at
// most one first game that evens out an odd count) and a jackpot pays 4000,
// so the balls held after g more games with k jackpots are fixed, and so is
// the balance. Each line is then a threshold on the jackpot count that moves
// up as the games book their balls: the law is a chain over the jackpot
// count, in the band between the two thresholds.

// Where a run stands: the balls it holds (its balance is theirs, as the
// counter shows it) and the settings it goes on with.
struct RunStanding {
    std::int64_t ballsHeld = 0;
    MachineSettings settings;
};

// The rules a session ends by. The lines are the run's own, in yen of the
// balance since the run started: the session ends after the first game whose
// balance is at or below -budget (the money is gone) or at or above +target,
// or after `games` more games, whichever comes first. The lines are checked
// after each game, never at the standing itself.
struct SessionPlan {
    std::optional<std::int64_t> budget;
    std::optional<std::int64_t> target;
    std::int64_t games = 0; // the time limit, in games from the standing
};

// How a session ended (and what a run of it reports).
enum class SessionEnd { Budget, Target, Games };

// The line a balance after a game has reached, if any.
std::optional<SessionEnd> lineReached(const SessionPlan& plan, std::int64_t balance);

// What is wrong with a plan for a standing, for the user to be told.
enum class PlanFault {
    BudgetNotPositive,  // a budget of 0 yen or less
    BudgetAlreadySpent, // the balance is already below -budget
    TargetBelowBalance, // the target is below the balance the run has
    LineTooFar,         // a line beyond kFarthestLine yen
    GamesOutOfRange,    // a time limit below 0 or above kMostSessionGames
};
// The lines and the time limit are kept within these, so that no count of
// balls or jackpots they lead to can overflow.
inline constexpr std::int64_t kFarthestLine = 1'000'000'000'000'000;
inline constexpr std::int64_t kMostSessionGames = std::int64_t{1} << 50;

std::optional<PlanFault> planFault(const RunStanding& standing, const SessionPlan& plan);

// The law of a session: how it ends and how many games it lasts (counted
// from the standing).
struct SessionLaw {
    double ruinChance = 0;    // the budget is gone first
    double targetChance = 0;  // the target is reached first
    double neitherChance = 0; // the time runs out first
    double gamesMean = 0;
    // The smallest count of games whose cumulative chance reaches 5, 50 and
    // 95 % (the levels of a report's spread block).
    std::int64_t gamesP05 = 0;
    std::int64_t gamesP50 = 0;
    std::int64_t gamesP95 = 0;
    // The chance left out of the chain as negligible (states below 10^-30 at
    // the band's ends): a bound on the error of every chance above.
    double leftOut = 0;
};

inline constexpr double kSessionLevels[] = {0.05, 0.50, 0.95};

// Computes the law for a plan without a fault (planFault). The cost is
// O(games x band): the band is the jackpot counts between the two
// thresholds that can still reach a line in the games left (about
// (budget + target) / 10,000 yen wide with both lines; with one line, the
// counts the binomial's mass still holds), and it ends early once no count
// left can reach a line. Plain values in, a value out: it may run on any
// thread. Once `stop` is requested it gives up and returns nothing.
std::optional<SessionLaw> sessionLaw(const RunStanding& standing, const SessionPlan& plan,
                                     std::stop_token stop = {});

} // namespace karamerio
