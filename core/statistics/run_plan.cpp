#include "core/statistics/run_plan.h"

#include "core/statistics/player_figures.h"

namespace karamerio {

SessionPlan sessionOf(const RunPlan& plan, double gamesPerHour) {
    const std::int64_t games =
        plan.unit == TimeUnit::Games
            ? plan.timeLeft
            : gamesInHours(static_cast<double>(plan.timeLeft), gamesPerHour);
    return {plan.budget, plan.target, games};
}

std::optional<SessionEnd> lineCrossed(const RunPlan& plan, std::int64_t previous,
                                      std::int64_t balance) {
    const SessionPlan lines{plan.budget, plan.target, 0};
    const std::optional<SessionEnd> now = lineReached(lines, balance);
    return now && lineReached(lines, previous) != now ? now : std::nullopt;
}

} // namespace karamerio
