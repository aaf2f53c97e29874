#pragma once

#include <cstdint>
#include <string>

#include "core/machine/counter_board.h"
#include "core/machine/machine_state.h"
#include "core/machine/uniform_source.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// The pace of a game, in drum steps. One step of a drum at half speed takes
// two frames, a slow step of the middle drum in a reach or jackpot seven.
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
inline constexpr int kJackpotStillFrames = 100;
inline constexpr int kOtherStillFrames = 50;
inline constexpr int kJackpotEffectOffFrame = kJackpotStillFrames - 20; // 80th still frame
inline constexpr int kBallsPerJackpot = 4000;

// The longest game, a jackpot with the most right-drum and middle-drum steps,
// must end inside the frame table.
inline constexpr int kLongestGame = kFullSpeedFrames + 2 * kLeftStopSteps +
                                    2 * static_cast<int>(2 * kRightStopBase) + 7 * (17 + 22) +
                                    kJackpotStillFrames;
static_assert(kLongestGame <= kFrameRows - 1, "a game must fit the frame table");

// Steps a digit (kind 0, modulus 10) or a strip position (kind 1, modulus 22)
// by delta; for any other kind the sum is returned unchanged.
std::int16_t wrapValue(int kind, int base, int delta);

// The 19-character history line of the latest jackpot, from the jackpot count
// and the memo: "[No" count(3) " ]" games(5) "   " digit x 3.
std::string historyLine(std::int64_t jackpotCount, const std::array<std::int64_t, 4>& memo);

// Composes the next game: publishes the statistics of the earlier games (and
// the history line of the previous game if it was a jackpot), runs the start
// lottery, books the game and writes its frames 1..frameCount. On return
// playIndex is 0 and scriptFinished 0.
void composeGame(MachineState& state, const MachineSettings& settings, UniformSource& random,
                 CounterBoard& board);

} // namespace karamerio
