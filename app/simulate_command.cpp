#include "app/simulate_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <sched.h>
#include <unistd.h>

#include "app/simulation_report.h"
#include "app/standard_output.h"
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

// The processors this process may run on (taskset, cgroups' cpusets): as
// many threads as the runs may use at once.
int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

int runSimulation(const CommandLine& line) {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    applySettings(line, request.settings);
    request.firstSeed = line.seed.value_or(clockSeed());
    request.games = line.games;
    request.runs = line.runs;
    request.jobs = line.jobs.value_or(usableProcessors());
    request.history = line.history;

    catchStopSignals();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    const ProgressLine progressLine;
    const ProgressReport progress =
        terminal ? ProgressReport([&](std::int64_t done, std::int64_t total) {
            progressLine(done, total);
            progressShown = true;
        })
                 : ProgressReport{};
    const auto clearProgress = [&] {
        if (progressShown) {
            progressShown = false;
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    };
    ReportWriter writer(std::cout, line.format, request);
    bool anyPartial = false;
    simulate(
        request,
        [&](RunResult&& run) {
            // The progress line gives way to the report's lines.
            clearProgress();
            anyPartial = anyPartial || run.partial;
            return writer.add(run);
        },
        &stopRequested, progress);
    clearProgress();
    writer.finish();
    const bool written = outputWritten();
    if (anyPartial || stopRequested.load()) {
        // The signal's own end, once the report is out, so that a shell (a
        // loop of simulations, say) sees what stopped the program.
        const int signal = stopSignal.load();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }
    return written ? 0 : 1;
}

} // namespace karamerio
