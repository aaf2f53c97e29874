#include "app/simulate_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include <sched.h>
#include <unistd.h>

#include "app/simulation_report.h"
#include "app/standard_output.h"
#include "core/random/uniform_source.h"
#include "core/saving/saved_run.h"
#include "core/simulation/simulation.h"
#include "windows/common/run_file_io.h"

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

void fileProblem(const QString& path, const std::string& problem) {
    std::fprintf(stderr, "karamerio: %s: %s\n", qPrintable(path), problem.c_str());
}

// The end of a simulation: the signal that stopped it raised again once the
// report is out, so that a shell sees what stopped the program.
int endingStatus(bool partial) {
    const bool written = outputWritten(); // flushes the report first
    if (partial || stopRequested.load()) {
        const int signal = stopSignal.load();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }
    return written ? 0 : 1;
}

// One run kept whole: started here or gone on with from --resume, and kept
// with --save. The report covers the run since it started.
int runKeptSimulation(const CommandLine& line) {
    auto run = std::make_unique<SavedRun>();
    if (!line.resumeFile.isEmpty()) {
        RunFileRead read = readRunFile(line.resumeFile);
        if (!read.ok()) {
            fileProblem(line.resumeFile, read.problem());
            return 1;
        }
        run = std::move(read.run);
        // A new stretch of settings from here, as a confirmed dialog starts one.
        applySettings(line, run->settings);
    } else {
        MachineSettings settings;
        setDefaultSettings(settings);
        applySettings(line, settings);
        startRun(*run, settings, line.seed.value_or(clockSeed()));
    }
    if (line.speed) {
        run->frameInterval = run->settings.speedInterval;
    }
    const std::int64_t gamesBefore = run->state.totalGames;

    catchStopSignals();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::atomic<std::int64_t> done{0};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    RunResult result;
    std::thread player([&] {
        RunResult played = continueRun(*run, line.games, line.history, &stopRequested, &done);
        const std::lock_guard lock(mutex);
        result = std::move(played);
        finished = true;
        ended.notify_all();
    });
    bool progressShown = false;
    {
        const ProgressLine progress;
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; })) {
            if (terminal) {
                progress(done.load(), line.games);
                progressShown = true;
            }
        }
    }
    player.join();
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }

    if (!line.saveFile.isEmpty()) {
        const RunFileWrite written = writeRunFile(line.saveFile, *run);
        if (!written.ok()) {
            fileProblem(line.saveFile, written.problem);
            return 1;
        }
    }
    SimulationRequest request;
    request.settings = run->settings;
    request.firstSeed = run->seed;
    request.games = gamesBefore + line.games;
    request.runs = 1;
    request.history = line.history;
    writeReport(std::cout, line.format, request, {result}, &run->record);
    std::cout.flush();
    return endingStatus(result.partial);
}

} // namespace

int runSimulation(const CommandLine& line) {
    if (!line.saveFile.isEmpty() || !line.resumeFile.isEmpty()) {
        return runKeptSimulation(line);
    }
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
    return endingStatus(anyPartial);
}

} // namespace karamerio
