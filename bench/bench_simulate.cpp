// What the headless simulation (`karamerio --simulate`) costs.
//
//   bench_simulate [GAMES]
//
// 1. One thread: GAMES games (default 20 million) through simulateRun, and,
//    in the same run, alternating with it, drawing exactly as many uniform
//    values from the same Mersenne Twister alone. The figure to read is the
//    ratio: a game costs `ratio` times its draws.
// 2. Threads: three times GAMES as 240 runs (240 shares out evenly over 1, 2,
//    4, 8, 12 and 15 threads), on 1, 2, 4, ... threads up to the cores, three
//    rounds; speed-up and efficiency (speed-up / threads) of the medians
//    against one thread.
// 3. A billion games as 100 runs of ten million, on all cores, as
//    `karamerio --simulate 10000000 --runs 100` plays them.
//
// The machine is shared and noisy: the ratio and the speed-ups are measured
// side by side in one run; the absolute times only say where things stand.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/machine/game_composition.h"
#include "core/machine/machine_state.h"
#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"
#include "core/simulation/simulation.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the values a source hands out.
class CountingUniform final : public UniformSource {
public:
    explicit CountingUniform(UniformSource& source) : source_(source) {}
    double next() override {
        ++count;
        return source_.next();
    }
    std::int64_t count = 0;

private:
    UniformSource& source_;
};

// How many uniform values `games` games from `seed` draw.
std::int64_t drawsOf(const MachineSettings& settings, std::uint64_t seed, std::int64_t games) {
    auto state = std::make_unique<MachineState>();
    initialiseMachineState(*state);
    MersenneUniform random;
    random.seed(seed);
    CountingUniform counting(random);
    for (std::int64_t g = 0; g < games; ++g) {
        playGame(*state, settings, counting, nullptr);
    }
    return counting.count;
}

// The machine's load average over the last minute: other work competing for
// the cores, which the thread figures depend on.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string first;
    file >> first;
    return first.empty() ? "?" : first;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    const std::int64_t games =
        argc > 1 ? static_cast<std::int64_t>(std::atof(argv[1])) : 20'000'000;
    MachineSettings settings;
    setDefaultSettings(settings);
    const std::uint64_t seed = 20261220;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::printf("%d cores, load average %s\n\n", cores, loadAverage().c_str());

    // 1. One thread, the game against its draws.
    const std::int64_t draws = drawsOf(settings, seed, games);
    std::vector<double> simulated;
    std::vector<double> drawn;
    std::vector<double> ratios;
    double sink = 0.0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        const RunResult run = simulateRun(settings, seed, games, false);
        const double simulateSeconds = secondsSince(start);
        sink += static_cast<double>(run.balance);

        MersenneUniform random;
        random.seed(seed);
        start = Clock::now();
        double sum = 0.0;
        for (std::int64_t i = 0; i < draws; ++i) {
            sum += random.next();
        }
        const double drawSeconds = secondsSince(start);
        sink += sum;
        simulated.push_back(simulateSeconds);
        drawn.push_back(drawSeconds);
        ratios.push_back(simulateSeconds / drawSeconds);
    }
    const double gameSeconds = median(simulated);
    std::printf("one thread, %lld games, %.3f draws a game (5 rounds, medians)\n",
                static_cast<long long>(games), static_cast<double>(draws) / games);
    std::printf("  simulate      %8.3f s  %6.2f M games/s  %6.1f ns/game\n", gameSeconds,
                games / gameSeconds / 1e6, gameSeconds / games * 1e9);
    std::printf("  draws alone   %8.3f s  %6.2f M draws/s  %6.1f ns/game\n", median(drawn),
                draws / median(drawn) / 1e6, median(drawn) / games * 1e9);
    std::printf("  ratio (game / its draws) %.2f\n", median(ratios));

    // 2. Threads.
    SimulationRequest request;
    request.settings = settings;
    request.firstSeed = seed;
    request.runs = 240;
    request.games = 3 * games / request.runs;
    std::printf("\nthreads, %lld games as %d runs\n",
                static_cast<long long>(request.games * request.runs), request.runs);
    std::vector<int> counts{1, 2, 4, 8};
    for (int j = 12; j <= cores; j += 4) {
        counts.push_back(j);
    }
    if (counts.back() != cores && cores > 8) {
        counts.push_back(cores);
    }
    counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int j) { return j > cores; }),
                 counts.end());
    // Three rounds over every count, so that each count meets the same
    // changes of load; the medians are compared.
    std::vector<std::vector<double>> times(counts.size());
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            request.jobs = counts[i];
            const auto start = Clock::now();
            const std::vector<RunResult> results = simulate(request);
            times[i].push_back(secondsSince(start));
            sink += static_cast<double>(results.back().balance);
        }
    }
    const double oneThread = median(times[0]);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double seconds = median(times[i]);
        const double speedUp = oneThread / seconds;
        std::printf("  --jobs %2d  %7.3f s  %6.1f M games/s  speed-up %5.2f  efficiency %.2f\n",
                    counts[i], seconds, request.games * request.runs / seconds / 1e6, speedUp,
                    speedUp / counts[i]);
    }

    // 3. A billion games.
    request.runs = 100;
    request.games = 10'000'000;
    request.jobs = cores;
    const auto start = Clock::now();
    const std::vector<RunResult> results = simulate(request);
    const double seconds = secondsSince(start);
    sink += static_cast<double>(results.back().balance);
    std::printf("\n1e9 games (--simulate 10000000 --runs 100 --jobs %d): %.1f s, %.1f M games/s\n",
                cores, seconds, 1e9 / seconds / 1e6);
    std::printf("load average %s\n", loadAverage().c_str());
    return sink == 0.123 ? 1 : 0; // keeps every result alive
}
