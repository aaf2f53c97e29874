/*
 * Gives run numbers to player threads and returns their results in ascending order, with the
 * counters and the map guarded by one mutex. A result that comes early waits in the map under its
 * run number. Taking the next one moves the start limit on and wakes the players held at it.
 */
#include "core/simulation/run_hand_over.h"

namespace karamerio {

RunHandOver::RunHandOver(int runs, int ahead, int players)
    : runs_(runs), ahead_(ahead), players_(players) {}

std::optional<int> RunHandOver::nextToPlay() {
    std::unique_lock lock(mutex_);
    // With ahead_ 4 and nothing handed over, runs 0 to 3 may start; run 4 waits until run 0 is
    // taken.
    roomAhead_.wait(lock, [&] {
        return halted_ || nextToStart_ >= runs_ || nextToStart_ < nextToHand_ + ahead_;
    });
    if ((halted_ && nextToStart_ > 0) || nextToStart_ >= runs_) {
        return std::nullopt;
    }
    return nextToStart_++;
}

void RunHandOver::played(int run, RunResult&& result) {
    const std::lock_guard lock(mutex_);
    waiting_.emplace(run, std::move(result));
    runPlayed_.notify_one();
}

void RunHandOver::playerEnded() {
    const std::lock_guard lock(mutex_);
    --players_;
    runPlayed_.notify_one();
}

std::optional<RunResult> RunHandOver::nextInOrder(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return !waiting_.empty() && waiting_.begin()->first == nextToHand_; };
    // The wait also ends when the last player leaves, so ready() is tested again before the map is
    // read.
    if (!runPlayed_.wait_until(lock, until, [&] { return ready() || players_ == 0; }) ||
        !ready()) {
        return std::nullopt;
    }
    RunResult run = std::move(waiting_.begin()->second);
    waiting_.erase(waiting_.begin());
    ++nextToHand_;
    roomAhead_.notify_all();
    return run;
}

bool RunHandOver::playing() {
    const std::lock_guard lock(mutex_);
    return players_ > 0;
}

bool RunHandOver::finished() {
    const std::lock_guard lock(mutex_);
    // A result behind a missing run does not count as pending: with no players left, nothing can
    // fill the gap.
    return players_ == 0 && (waiting_.empty() || waiting_.begin()->first != nextToHand_);
}

void RunHandOver::halt() {
    const std::lock_guard lock(mutex_);
    halted_ = true;
    roomAhead_.notify_all();
}

int RunHandOver::handedOver() {
    const std::lock_guard lock(mutex_);
    return nextToHand_;
}

} // namespace karamerio
