/*
 * Checks a plan, turns it into a session counted in games, and picks out the game that reaches a
 * line. The latter two do not check the plan themselves.
 */
#include "core/statistics/run_plan.h"

#include "core/statistics/player_figures.h"

namespace karamerio {

std::string planProblem(const RunPlan& plan) {
    if (plan.budget && (*plan.budget < 1 || *plan.budget > kMostPlanYen)) {
        return "the plan's budget is out of range";
    }
    if (plan.target && (*plan.target < 0 || *plan.target > kMostPlanYen)) {
        return "the plan's target is out of range";
    }
    // Has to come before the choice of limit below, which would take any value other than Hours
    // for Games.
    if (plan.unit != TimeUnit::Hours && plan.unit != TimeUnit::Games) {
        return "the plan's time left is in no unit";
    }
    const std::int64_t most = plan.unit == TimeUnit::Hours ? kMostHoursLeft : kMostGamesLeft;
    if (plan.timeLeft < 0 || plan.timeLeft > most) {
        return "the plan's time left is out of range";
    }
    return {};
}

SessionPlan sessionOf(const RunPlan& plan, double gamesPerHour) {
    const std::int64_t games = plan.unit == TimeUnit::Games
                                   ? plan.timeLeft
                                   : gamesInHours(static_cast<double>(plan.timeLeft), gamesPerHour);
    return {plan.budget, plan.target, games};
}

std::optional<SessionEnd> lineCrossed(const RunPlan& plan, std::int64_t previous,
                                      std::int64_t balance) {
    const SessionPlan lines{plan.budget, plan.target, 0};
    const std::optional<SessionEnd> now = lineReached(lines, balance);
    // With a budget of 10,000, going from -9,000 to -10,500 gives Budget; from -10,500 to -11,000
    // both balances give Budget, so nothing is returned.
    return now && lineReached(lines, previous) != now ? now : std::nullopt;
}

} // namespace karamerio
