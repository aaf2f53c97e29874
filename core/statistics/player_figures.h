#pragma once

#include <cstdint>

#include "core/machine/money.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// The figures a player weighs a machine by: the spins that 1000 yen buys
// against the spins at which the machine gives back what it takes, and what
// an hour of play at the machine's pace is worth.

// 1000 yen buys 400 balls: the balance counter's 2.5 yen a ball is the
// hall's rate.
inline constexpr double kBallsPerThousandYen = 1000 / kBalancePerBall;

struct PlayerFigures {
    double border = 0;   // ボーダー: spins per 1000 yen at which the expected balance is 0
    double spinRate = 0; // 回転率: spins per 1000 yen at the balls a game books
    double hourly = 0;   // 時給: the expected balance of an hour, in yen
};

// The machine's pace: games an hour at `frameMilliseconds` a frame, from the
// mean length of a game's script.
double gamesPerHour(const MachineSettings& settings, int frameMilliseconds);

// The games played in `hours` at a pace of `perHour` games an hour (whole
// games: the one under way when the time runs out is not counted).
std::int64_t gamesInHours(double hours, double perHour);

PlayerFigures playerFigures(const MachineSettings& settings, int frameMilliseconds);

} // namespace karamerio
