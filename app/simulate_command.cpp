#include "app/simulate_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <iostream>
#include <thread>

#include <sched.h>
#include <unistd.h>

#include "app/simulation_report.h"
#include "app/standard_output.h"
#include "app/termination.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "core/saving/saved_run.h"
#include "core/simulation/simulation.h"
#include "files/run_file_io.h"

namespace karamerio {

namespace {

// ---- The stop signals: caught while the runs are played, raised again at
// the end. Set from the signal handler; a lock-free atomic is safe to store
// there.
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void onStopSignal(int signal) {
    stopSignal.store(signal);
    stopRequested.store(true);
}

void catchStopSignals() {
    catchTerminationSignals(onStopSignal);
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

// The progress line on standard error when that is a terminal (elsewhere
// nothing): one line rewritten in place, how far and how fast since the
// start, cleared before the report's lines so that they never mix.
class ProgressLine {
public:
    void show(std::int64_t done, std::int64_t total) {
        if (!terminal_) {
            return;
        }
        const double percent = total > 0 ? 100.0 * static_cast<double>(done) / total : 100.0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "\r%5.1f %%  %lld / %lld games  %.1f M games/s", percent,
                     static_cast<long long>(done), static_cast<long long>(total),
                     seconds > 0 ? static_cast<double>(done) / seconds / 1e6 : 0.0);
        std::fflush(stderr);
        shown_ = true;
    }
    void clear() {
        if (shown_) {
            shown_ = false;
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }

private:
    const bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool shown_ = false;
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
    std::fprintf(stderr, "karamerio: %s: %s\n", escapedFileName(path).c_str(), problem.c_str());
}

// The run to go on with: read from --resume, its settings changed by the
// line as a confirmed dialog changes them, or started here. None when the
// file cannot be read, or --save's file could not be written, which is
// said: both are known before the first game.
std::unique_ptr<SavedRun> runToPlay(const CommandLine& line) {
    auto run = std::make_unique<SavedRun>();
    if (!line.resumeFile.isEmpty()) {
        RunFileRead read = readRunFile(line.resumeFile);
        if (!read.ok()) {
            fileProblem(line.resumeFile, read.problem());
            return nullptr;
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
    if (!line.saveFile.isEmpty()) {
        if (const RunFileWrite writable = checkWritable(line.saveFile); !writable.ok()) {
            fileProblem(line.saveFile, writable.problem);
            return nullptr;
        }
    }
    return run;
}

RunLines linesOf(const CommandLine& line) {
    return {line.budget, line.target};
}

// Says a plan's problem in the program's error style; false when there is one.
bool planIsGood(const CommandLine& line, const RunStanding& standing) {
    const std::string problem = linesProblem(line, standing);
    if (!problem.empty()) {
        std::fprintf(stderr, "karamerio: %s\n", problem.c_str());
    }
    return problem.empty();
}

// Keeps the run where --save says; false once the problem is said.
bool keepRun(const CommandLine& line, const SavedRun& run) {
    if (line.saveFile.isEmpty()) {
        return true;
    }
    const RunFileWrite written = writeRunFile(line.saveFile, run);
    if (!written.ok()) {
        fileProblem(line.saveFile, written.problem);
        return false;
    }
    return true;
}

// One run kept whole: started here or gone on with from --resume, and kept
// with --save. The report covers the run since it started.
int playKeptRun(const CommandLine& line, SavedRun& run, ProgressLine& progress) {
    const std::int64_t gamesBefore = run.state.totalGames;
    std::atomic<std::int64_t> done{0};
    // The chances are those from where the run stands before these games.
    const RunStanding standing{run.state.ballsHeld, run.settings};
    std::future<RunResult> playing = std::async(std::launch::async, [&] {
        return continueRun(run, line.games, line.history, &stopRequested, &done, linesOf(line));
    });
    while (playing.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        progress.show(done.load(), line.games);
    }
    const RunResult result = playing.get();
    progress.clear();
    if (!keepRun(line, run)) {
        return 1;
    }
    SimulationRequest request;
    request.settings = run.settings;
    request.firstSeed = run.seed;
    request.games = gamesBefore + line.games;
    request.runs = 1;
    request.history = line.history;
    request.lines = linesOf(line);
    request.frameMilliseconds = run.frameInterval;
    ReportWriter writer(std::cout, line.format, request,
                        ReportStart{standing, gamesBefore, &run.record});
    writer.stopWhen(&stopRequested);
    writer.add(result);
    writer.finish();
    return endingStatus(result.partial);
}

// What the line asks to play from the start, seeded with `seed`.
SimulationRequest requestOf(const CommandLine& line, std::uint64_t seed) {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    applySettings(line, request.settings);
    request.firstSeed = seed;
    request.games = line.games;
    request.runs = line.runs;
    request.jobs = line.jobs.value_or(usableProcessors());
    request.history = line.history;
    request.lines = linesOf(line);
    request.frameMilliseconds = line.speed.value_or(1);
    return request;
}

// Runs played from the start on worker threads, reported as they come.
int playRuns(const CommandLine& line, ProgressLine& progress) {
    const SimulationRequest request = requestOf(line, line.seed.value_or(clockSeed()));
    ReportWriter writer(std::cout, line.format, request);
    writer.stopWhen(&stopRequested);
    bool anyPartial = false;
    simulate(
        request,
        [&](RunResult&& run) {
            progress.clear();
            anyPartial = anyPartial || run.partial;
            return writer.add(run);
        },
        &stopRequested,
        [&](std::int64_t done, std::int64_t total) { progress.show(done, total); });
    progress.clear();
    writer.finish();
    return endingStatus(anyPartial);
}

// Every combination of the settings' lists, in order, each played from the
// same seeds; a stop ends the combination being played and the report.
int playSideBySide(const CommandLine& line, ProgressLine& progress) {
    const std::vector<CommandLine> lines = settingsCombinations(line);
    const std::uint64_t seed = line.seed.value_or(clockSeed());
    SideBySideWriter writer(std::cout, line.format);
    writer.stopWhen(&stopRequested);
    bool anyPartial = false;
    for (std::size_t s = 0; s < lines.size() && !stopRequested.load(); ++s) {
        const SimulationRequest request = requestOf(lines[s], seed);
        writer.beginSection(request);
        const auto before = static_cast<std::int64_t>(s);
        const auto sections = static_cast<std::int64_t>(lines.size());
        bool outputGood = true;
        simulate(
            request,
            [&](RunResult&& run) {
                progress.clear();
                anyPartial = anyPartial || run.partial;
                return outputGood = writer.add(run);
            },
            &stopRequested,
            [&](std::int64_t done, std::int64_t total) {
                progress.show(before * total + done, sections * total);
            });
        progress.clear();
        writer.finishSection();
        if (!outputGood) {
            break;
        }
    }
    writer.finish();
    return endingStatus(anyPartial);
}

} // namespace

int runSimulation(const CommandLine& line) {
    std::unique_ptr<SavedRun> kept;
    if (!line.saveFile.isEmpty() || !line.resumeFile.isEmpty()) {
        kept = runToPlay(line);
        if (!kept) {
            return 1;
        }
    }
    MachineSettings settings;
    setDefaultSettings(settings);
    applySettings(line, settings);
    if (!planIsGood(line, kept ? RunStanding{kept->state.ballsHeld, kept->settings}
                               : RunStanding{0, settings})) {
        return 2;
    }
    // From here on a stop signal ends the games in hand and the report says so.
    catchStopSignals();
    ProgressLine progress;
    if (kept) {
        return playKeptRun(line, *kept, progress);
    }
    return line.sideBySide.any() ? playSideBySide(line, progress) : playRuns(line, progress);
}

} // namespace karamerio
