#include "app/simulate_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "core/random/uniform_source.h"
#include "core/simulation/simulation.h"

namespace karamerio {

namespace {

// Set from the signal handler; a lock-free atomic is safe to store there.
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
    stopSignal.store(signal);
    stopRequested.store(true);
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

// One line, rewritten in place: how far, and how fast since the start.
class ProgressLine {
public:
    void operator()(std::int64_t done, std::int64_t total) const {
        const double percent = total > 0 ? 100.0 * static_cast<double>(done) / total : 100.0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "\r%5.1f %%  %lld / %lld games  %.1f M games/s", percent,
                     static_cast<long long>(done), static_cast<long long>(total),
                     seconds > 0 ? static_cast<double>(done) / seconds / 1e6 : 0.0);
        std::fflush(stderr);
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace

int runSimulation(const CommandLine& line) {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    applySettings(line, request.settings);
    request.firstSeed = line.seed.value_or(clockSeed());
    request.games = line.games;
    request.runs = line.runs;
    request.jobs =
        line.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    request.history = line.history;

    catchStopSignals();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const std::vector<RunResult> results = simulate(
        request, &stopRequested, terminal ? ProgressReport(ProgressLine()) : ProgressReport{});
    if (terminal) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    writeReport(std::cout, line.format, request, results);
    std::cout.flush();
    const bool partial = std::any_of(results.begin(), results.end(),
                                     [](const RunResult& run) { return run.partial; });
    return partial ? 128 + stopSignal.load() : 0;
}

} // namespace karamerio
