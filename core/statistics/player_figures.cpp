#include "core/statistics/player_figures.h"

#include <algorithm>
#include <cmath>

#include "core/statistics/expectations.h"

namespace karamerio {

namespace {

constexpr double kMillisecondsAnHour = 3.6e6;

} // namespace

double gamesPerHour(const MachineSettings& settings, int frameMilliseconds) {
    return kMillisecondsAnHour / (expectationOf(settings).frames * std::max(1, frameMilliseconds));
}

std::int64_t gamesInHours(double hours, double perHour) {
    return static_cast<std::int64_t>(std::floor(hours * perHour));
}

PlayerFigures playerFigures(const MachineSettings& settings, int frameMilliseconds) {
    const GameExpectation game = expectationOf(settings);
    PlayerFigures figures;
    // The expected balance of a game is zero where a game's cost equals what
    // it pays on average, 4000 / D balls.
    figures.border = kBallsPerThousandYen / game.ballsPaid;
    figures.spinRate = kBallsPerThousandYen / game.ballsBooked;
    figures.hourly = gamesPerHour(settings, frameMilliseconds) * kBalancePerBall *
                     (game.ballsPaid - game.ballsBooked);
    return figures;
}

} // namespace karamerio
