#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/drums/start_lottery.h"
#include "core/machine/counter_board.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// The frame script: one row a picture of the machine, one column a channel.
inline constexpr int kFrameRows = 1001; // frames 0..1000
inline constexpr int kChannels = 11;    // channels 0..10

enum Channel : int {
    LeftDigit = 1,      // 0..9
    MiddlePosition = 2, // strip position 0..21
    RightDigit = 3,     // 0..9
    EffectCode = 4,     // Effect (core/drums/drum_rendering.h)
    Reserved5 = 5,      // written 0, read and ignored
    Reserved6 = 6,
};

using FrameRow = std::array<std::int16_t, kChannels>;
using FrameScript = std::array<FrameRow, kFrameRows>;

// Everything the machine remembers between ticks and between games.
//
// The counters are 64-bit: the balls held fall by up to 100 a game, and at a
// thousand frames a second a 32-bit counter would run out within weeks of an
// unattended run. Nothing the window shows depends on the width.
struct MachineState {
    // Frame 0 is never written: every game starts from three zeros.
    FrameScript frameScript{};
    std::int16_t frameCount = 0; // last composed frame of the current game
    std::int16_t playIndex = 0;  // the frame the next tick shows
    bool scriptFinished = false; // once the last frame has been shown

    // The latest game, until the next one publishes it: its outcome (none
    // before the first game of a run) and the settings it was composed with.
    std::optional<LotteryOutcome> lastOutcome;
    MachineSettings lastSettings;

    std::int64_t totalGames = 0;
    std::int64_t jackpotCount = 0;
    std::int64_t reachCount = 0; // jackpots included
    std::int64_t ballsHeld = 0;  // goes negative
    std::int64_t gamesSinceJackpotShown = 0;

    // The history memo: the jackpot history's next line in the making. Its
    // games are those composed since the last line was written (the jackpot's
    // own game included when its line is written; it feeds a counter, so it
    // is as wide as one); its digit is the latest jackpot's, kept until its
    // line is written.
    HistoryEntry historyMemo{};

    // Slow steps of the middle drum in a jackpot, past a base: one of
    // elements 0..4 (see game_composition.h).
    std::array<std::int16_t, 6> jackpotStepTable{};
};

// The step table a machine starts with; element 5 is never drawn.
inline constexpr std::array<std::int16_t, 6> kJackpotStepTable = {6, 10, 14, 18, 22, 0};

// The start-up values: the step table and the four booked counters. The rest
// of the state starts at zero as constructed.
void initialiseMachineState(MachineState& state);

// ballsHeld - cost, rounded to the nearest integer with halves to even,
// computed without going through a double so that it is exact at any count.
std::int64_t subtractRounded(std::int64_t ballsHeld, float cost);

} // namespace karamerio
