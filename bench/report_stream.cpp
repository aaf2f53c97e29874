// What a streamed report costs the real program (`karamerio --simulate`).
//
//   report_stream [ROUNDS]
//
// 1. Peak memory (the kernel's peak resident size of the process) of
//    `--simulate 100000 --jackpot 20 --runs 1000 --jobs 8 --format csv`
//    with --history (about 5,000 lines a run, 100 MB of report) and without,
//    alternating, ROUNDS times each (default 3), output to /dev/null.
// 2. How soon a stop ends the program with a million runs queued:
//    `--simulate 1000000 --runs 1000000 --jobs 8 --format csv`, SIGINT after
//    one second, the time from the signal to the program's end.
//
// Figures side by side in one run; the machine is shared and noisy.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KARAMERIO_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Peak resident size in MB and seconds of one whole run.
std::pair<double, double> peakOf(const std::vector<std::string>& arguments) {
    const auto begun = Clock::now();
    const pid_t pid = start(arguments);
    int status = 0;
    rusage usage = {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, seconds};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::vector<std::string> line = {"--simulate", "100000", "--jackpot", "20",
                                           "--runs",     "1000",   "--jobs",    "8",
                                           "--format",   "csv"};
    std::vector<std::string> withHistory = line;
    withHistory.emplace_back("--history");

    std::vector<double> peakWith, peakWithout, timeWith, timeWithout;
    for (int round = 0; round < rounds; ++round) {
        const auto [mbWith, sWith] = peakOf(withHistory);
        const auto [mbWithout, sWithout] = peakOf(line);
        peakWith.push_back(mbWith);
        timeWith.push_back(sWith);
        peakWithout.push_back(mbWithout);
        timeWithout.push_back(sWithout);
        std::printf("round %d: with --history %.1f MB %.2f s, without %.1f MB %.2f s\n", round + 1,
                    mbWith, sWith, mbWithout, sWithout);
    }
    std::printf("peak memory (median of %d): with --history %.1f MB, without %.1f MB "
                "(%.2f x)\n",
                rounds, median(peakWith), median(peakWithout),
                median(peakWith) / median(peakWithout));
    std::printf("time (median): with --history %.2f s, without %.2f s\n", median(timeWith),
                median(timeWithout));

    std::vector<double> stops;
    for (int round = 0; round < rounds; ++round) {
        const pid_t pid =
            start({"--simulate", "1000000", "--runs", "1000000", "--jobs", "8", "--format", "csv"});
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto signalled = Clock::now();
        ::kill(pid, SIGINT);
        int status = 0;
        ::waitpid(pid, &status, 0);
        stops.push_back(std::chrono::duration<double>(Clock::now() - signalled).count());
        std::printf("stop %d: %.3f s after SIGINT (ended by signal %d)\n", round + 1, stops.back(),
                    WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    std::printf("stop with a million runs queued (median of %d): %.3f s, worst %.3f s\n", rounds,
                median(stops), *std::max_element(stops.begin(), stops.end()));
    return 0;
}
