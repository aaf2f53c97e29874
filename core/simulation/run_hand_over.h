#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "core/simulation/simulation.h"

namespace karamerio {

// The runs between the threads that play them and the thread that reports
// them: which run a player starts next, and the played runs handed over in
// run order, however their players finish.
class RunHandOver {
public:
    // `ahead`: how far the runs being played may get ahead of the next one to
    // hand over, so that a slow run holds back the report, not the memory.
    RunHandOver(int runs, int ahead, int players);

    // For a player: the run to play next; none once every run has started
    // or a halt came. A halt before any run has started still starts the
    // first (cut short at once), so that the report always has a run.
    std::optional<int> nextToPlay();
    void played(int run, RunResult&& result);
    void playerEnded();

    // For the reporting thread: the next run in order, waiting for it until
    // `until`; none when it has not come by then or never will.
    std::optional<RunResult> nextInOrder(std::chrono::steady_clock::time_point until);
    // Some player is still playing.
    bool playing();
    // Every player has ended and every run played has been handed over.
    bool finished();
    // No run starts any more, and the runs being played end early.
    void halt();

    // Set by halt(); the runs being played look at it.
    const std::atomic<bool>& halted() const { return halted_; }
    int handedOver();

private:
    const int runs_;
    const int ahead_;
    std::atomic<bool> halted_{false};
    std::mutex mutex_;
    std::condition_variable roomAhead_;  // to the players
    std::condition_variable runPlayed_;  // to the reporting thread
    int nextToStart_ = 0;
    int nextToHand_ = 0;
    int players_;
    std::map<int, RunResult> waiting_; // played, waiting for the runs before them
};

} // namespace karamerio
