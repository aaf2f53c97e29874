#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/machine_settings.h"
#include "core/statistics/session_plan.h"

namespace karamerio {

// What a run ends with: the machine's counters as the window shows them once
// the run's last game has been played to its end (the next game publishes
// them), and with the history asked for, the list's lines at that moment.
struct RunResult {
    std::uint64_t seed = 0;
    std::int64_t games = 0;  // games played; fewer than asked when stopped
    std::int64_t frames = 0; // timer ticks the window takes to play them
    std::int64_t jackpots = 0;
    std::int64_t reaches = 0; // jackpots included, as the counter counts them
    std::int64_t balls = 0;
    std::int64_t balance = 0;
    std::int64_t gamesSinceJackpot = 0; // the counter's value
    std::int64_t longestDrought = 0;    // the highest value that counter reached
    bool partial = false;
    // What ended it: a line of its plan, or the games asked (or a stop).
    SessionEnd ended = SessionEnd::Games;
    std::vector<std::string> history;
};

// The lines a run stops at (a plan's budget and target; its time limit is
// the games asked). The run ends after the first game whose balance reaches
// one, as lineReached says.
struct RunLines {
    std::optional<std::int64_t> budget;
    std::optional<std::int64_t> target;
    bool any() const { return budget || target; }
    // The plan of `games` games with these lines.
    SessionPlan plan(std::int64_t games) const { return {budget, target, games}; }
};

// Plays `games` games of one machine from its start-up state, drawn from a
// Mersenne Twister seeded with `seed`: the same lottery, step draws and
// booking as the window's composition, without the frame script. It checks
// `stop` every few thousand games and ends early, partial, once it is set;
// `gamesDone` (if given) grows as games are played.
// With `lines`, it ends after the first game whose balance reaches one.
RunResult simulateRun(const MachineSettings& settings, std::uint64_t seed, std::int64_t games,
                      bool history, const std::atomic<bool>* stop = nullptr,
                      std::atomic<std::int64_t>* gamesDone = nullptr, const RunLines& lines = {});

struct SavedRun;

// Plays `games` more games of a run kept whole, as simulateRun plays them:
// its generator goes on, its history lines, its record and its frames grow.
// The run is left as the window stands once the last game played has been
// played to its end (its script composed and shown, the face drawn), so a
// window can go on with it. The result covers the whole run since it
// started; `history` adds its lines. Stops early, partial, as simulateRun,
// and at `lines`, which are the run's own (its balance since it started).
RunResult continueRun(SavedRun& run, std::int64_t games, bool history,
                      const std::atomic<bool>* stop = nullptr,
                      std::atomic<std::int64_t>* gamesDone = nullptr, const RunLines& lines = {});

struct SimulationRequest {
    MachineSettings settings;
    std::uint64_t firstSeed = 0; // run r is seeded firstSeed + r (wrapping)
    std::int64_t games = 0;      // per run
    int runs = 1;
    int jobs = 1; // threads; each run is played whole on one of them
    bool history = false;
    RunLines lines; // where each run stops before its games are played
    // The window's pace, milliseconds a frame: what an hour of play is worth
    // depends on it, the games played do not.
    int frameMilliseconds = 1;
};

// Progress of a simulation: games played so far of all runs, and the total.
using ProgressReport = std::function<void(std::int64_t done, std::int64_t total)>;

// Takes each run as it is reported. Returning false ends the simulation as a
// stop request does (the runs in hand are cut short and are not reported).
using RunSink = std::function<bool(RunResult&& run)>;

// Plays the request's runs on `jobs` threads and hands each to `sink` on the
// calling thread, in run order and as soon as the runs before it have been
// handed over; what a run gives depends only on its seed, not on the number
// of threads. At most a few runs a thread are in hand at a time, whatever
// the number of runs, so memory stays bounded by them.
//
// Once `stop` is set no run is started any more: the runs being played end
// early, partial, and are reported; runs never started are not. `progress`
// (if given) is called on the calling thread at most every
// `progressPeriodMs` while the runs are played. Returns the number of runs
// reported.
int simulate(const SimulationRequest& request, const RunSink& sink,
             const std::atomic<bool>* stop = nullptr, const ProgressReport& progress = {},
             int progressPeriodMs = 100);

// The same, collecting the reported runs.
std::vector<RunResult> simulate(const SimulationRequest& request,
                                const std::atomic<bool>* stop = nullptr,
                                const ProgressReport& progress = {}, int progressPeriodMs = 100);

} // namespace karamerio
