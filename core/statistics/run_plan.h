#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/statistics/session_plan.h"

namespace karamerio {

// The plan a player sets beside a run: how much may be lost and what would
// be enough (yen of the run's balance since it started), how long is left,
// and whether the machine stops when either line is reached. It goes with
// the run into its file.

enum class TimeUnit : std::uint8_t { Hours, Games };

struct RunPlan {
    std::optional<std::int64_t> budget; // 予算, none when empty
    std::optional<std::int64_t> target; // 目標, none when empty
    TimeUnit unit = TimeUnit::Hours;
    std::int64_t timeLeft = 3; // in `unit`, from where the run stands
    bool stopOnLine = false;   // 予算・目標で止める

    bool hasLine() const { return budget.has_value() || target.has_value(); }
    bool operator==(const RunPlan&) const = default;
};

// A line is whole yen of at most twelve digits: far inside the lines a
// session can take (kFarthestLine).
inline constexpr std::int64_t kMostPlanYen = 999'999'999'999;
// The time left is kept within these, so that the session it asks for stays
// a computation of seconds at most.
inline constexpr std::int64_t kMostHoursLeft = 1'000;
inline constexpr std::int64_t kMostGamesLeft = 10'000'000;

// What is wrong with a plan no planner can hold (a budget of 0 or less, a
// line beyond kMostPlanYen, a time left out of its range or in no unit), for
// a reader of kept plans; empty for a plan the planner can hold.
std::string planProblem(const RunPlan& plan);

// The session a plan asks of the run from now, the hours played at
// `gamesPerHour`.
SessionPlan sessionOf(const RunPlan& plan, double gamesPerHour);

// Whether the game that left `balance` behind, after one that left
// `previous`, is the one that reached a line of the plan: the machine
// stops on that game only, not on every later one beyond the line.
std::optional<SessionEnd> lineCrossed(const RunPlan& plan, std::int64_t previous,
                                      std::int64_t balance);

} // namespace karamerio
