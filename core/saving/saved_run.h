#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/drums/drum_rendering.h"
#include "core/machine/counter_board.h"
#include "core/machine/machine_state.h"
#include "core/settings/machine_settings.h"
#include "core/statistics/run_plan.h"
#include "core/statistics/run_statistics.h"

namespace karamerio {

// Everything a run needs to go on exactly where it stood, and everything the
// windows show of its past: what a run file holds (see run_file.h).
struct SavedRun {
    std::uint64_t seed = 0;   // the generator's seed at the start of the run
    MachineSettings settings; // in force now; the earlier stretches are in the record
    // The timer's milliseconds between frames: 1 until the settings dialog
    // is confirmed or --speed is given, then the settings' interval.
    std::int16_t frameInterval = 1;
    MachineState state;  // the game being played, its script and the frame it stands on
    DrumDisplay display; // what the face shows
    std::mt19937_64 generator;
    // The six counters as the board shows them (the game being played is
    // published when the next one is composed).
    std::array<std::int64_t, kCounterCount> shownCounters{};
    // The timer ticks the window takes to play the composed games to their
    // end: the empty frame 0 of the first tick, then each game's frame count.
    std::int64_t frames = 1;
    std::vector<HistoryEntry> history; // the lines written so far, No 1 first
    RunStatistics record;              // the data window's
    RunPlan plan;                      // the player's, unused unless set
};

// A run as the machine starts it: the start-up state, the settings given,
// the generator seeded with `seed`.
void startRun(SavedRun& run, const MachineSettings& settings, std::uint64_t seed);

// The six counters of a state, as publishing them would show them.
std::array<std::int64_t, kCounterCount> countersOf(const MachineState& state);

// The highest value the はまり回数 counter has reached in the run: the
// longest drought in its history, or the drought still open.
std::int64_t longestDrought(const SavedRun& run);

// What is wrong with a run whose fields were read from a file: numbers that
// contradict each other or that the machine can never hold (a frame beyond
// the script, more history lines than jackpots, a colour no stroke takes).
// Empty when the run is one the machine can go on with. Everything a tick
// uses as an index is checked here, so a run that passes is safe to play.
std::string contradictionIn(const SavedRun& run);
// The part of it for one set of settings: empty for settings the dialog or
// the command line can store.
std::string settingsContradiction(const MachineSettings& settings);

} // namespace karamerio
