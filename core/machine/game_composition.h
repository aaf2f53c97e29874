#pragma once

#include <cstdint>
#include <string>

#include "core/drums/start_lottery.h"
#include "core/machine/counter_board.h"
#include "core/machine/machine_state.h"
#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// The pace of a game, in drum steps. One step of a drum at half speed takes
// two frames, a slow step of the middle drum in a reach or jackpot seven.
inline constexpr int kHalfSpeedStepFrames = 2;
inline constexpr int kSlowStepFrames = 7;
inline constexpr int kFullSpeedFrames = 80;
inline constexpr int kLeftStopSteps = 8;
// Right stop: k = a + a u rounded, 10..20 steps (20..40 frames), a touch
// longer than the left drum's 8, so the right drum visibly coasts to its stop.
// The longest jackpot ends at frame 469 + 2k <= 509, well inside the table.
inline constexpr double kRightStopBase = 10.0; // a
// Middle stop of a miss: n = b + c u rounded, 6..16 steps at half speed, so
// it comes to rest about as quickly as the right drum: nothing is at stake.
inline constexpr double kMissStopBase = 6.0;    // b
inline constexpr double kMissStopSpread = 10.0; // c
// Slow steps of the middle drum: in a jackpot 17 + the step table's element
// floor(4.5 u) (one of elements 0..4), in a reach 18 + 12 u rounded.
inline constexpr int kJackpotSlowStepsBase = 17;
inline constexpr double kJackpotStepSlots = 4.5;
inline constexpr double kReachSlowStepsBase = 18.0;
inline constexpr double kReachSlowStepsSpread = 12.0;
inline constexpr int kJackpotStillFrames = 100;
inline constexpr int kOtherStillFrames = 50;
inline constexpr int kJackpotEffectOffFrame = kJackpotStillFrames - 20; // 80th still frame

// The longest game must end inside the frame table: a jackpot with the most
// right-drum steps and the most slow middle steps the table can give (a reach
// has fewer slow steps and a miss none, both stand still for less).
namespace pacing {
constexpr int mostJackpotSlowSteps() {
    int most = 0;
    for (int slot = 0; slot < static_cast<int>(kJackpotStepSlots) + 1; ++slot) {
        most = kJackpotStepTable[static_cast<std::size_t>(slot)] > most
                   ? kJackpotStepTable[static_cast<std::size_t>(slot)]
                   : most;
    }
    return kJackpotSlowStepsBase + most;
}
} // namespace pacing
inline constexpr int kMostSlowSteps = pacing::mostJackpotSlowSteps();
static_assert(kMostSlowSteps >= static_cast<int>(kReachSlowStepsBase + kReachSlowStepsSpread),
              "a jackpot crawls at least as long as any reach");
inline constexpr int kLongestGame = kFullSpeedFrames + kHalfSpeedStepFrames * kLeftStopSteps +
                                    kHalfSpeedStepFrames * static_cast<int>(2 * kRightStopBase) +
                                    kSlowStepFrames * kMostSlowSteps + kJackpotStillFrames;
static_assert(kLongestGame <= kFrameRows - 1, "a game must fit the frame table");

// What wrapValue wraps a value as.
enum class WrapKind : int {
    Digit = 0,         // modulus 10
    StripPosition = 1, // modulus 22
};

// Steps a digit or a strip position by delta, wrapping round its modulus.
std::int16_t wrapValue(WrapKind kind, int base, int delta);

// The 19-character text of history line `number` (1 for the first):
// "[No" number(3) " ]" games(5) "   " digit x 3.
std::string historyLine(std::int64_t number, const HistoryEntry& entry);

// What chance decides in one game, in the order the machine draws it: the
// start lottery, then k, the right drum's half-speed steps, then n, the middle
// drum's steps (slow steps in a reach or jackpot, half-speed in a miss).
struct GameDraws {
    LotteryResult lottery;
    std::int16_t rightSteps;  // k
    std::int16_t middleSteps; // n
};

// What the start of a game publishes of the game before it, after the six
// counters: that game's history line if it was a jackpot (the memo is cleared
// then), then the game itself to gamePublished(). Nothing before the first
// game of a run. With no board (nullptr) the memo is still cleared.
void publishLatestGame(MachineState& state, CounterBoard* board);

// One game without its pictures, as both the window and the headless
// simulation play it: publishes the game before it (publishLatestGame; the
// six counters are composeGame's), draws the lottery and the step counts,
// and books the game in the counters, totalGames included, remembering its
// outcome and settings until the next game publishes it. The frame script is
// not touched.
GameDraws playGame(MachineState& state, const MachineSettings& settings, UniformSource& random,
                   CounterBoard* board);

// The frame count of a game's script: its length in ticks, since playback
// shows frames 0..frameCount - 1 of it.
int gameFrameCount(const GameDraws& draws);

// Composes the next game: publishes the statistics of the earlier games and
// the game before it, plays the game (playGame) and writes its frames
// 1..frameCount. On return playIndex is 0 and scriptFinished false.
void composeGame(MachineState& state, const MachineSettings& settings, UniformSource& random,
                 CounterBoard& board);

} // namespace karamerio
