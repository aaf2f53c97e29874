// What the exact law of a session with a budget and a target costs.
//
//   bench_session_plan [ROUNDS]
//
// 1. A day's session (10^4 games at the defaults, budget 10,000 yen, target
//    20,000 yen): the exact law against 10^4 sessions of the real machine
//    played game by game to their end (the Monte Carlo answer to the same
//    question), alternating, ROUNDS rounds (default 5). The figure to read
//    is the ratio of the medians: the Monte Carlo costs `ratio` exact laws,
//    and its chances are still only within about 1 % of the exact ones.
// 2. 10^6 games for four plans: both lines near the border (the band is
//    about 30 counts wide), a budget alone and a target alone at a machine
//    that pays back exactly what it takes (the widest band that lasts: the
//    binomial's mass stays on the line for all 10^6 games), and a budget
//    alone that the machine runs away from. Medians of ROUNDS, and each as
//    a multiple of the day's session.
// 3. How soon a stop request ends the widest 10^6 games computation: from
//    the request to the return, on another thread.
//
// The machine is shared and noisy: the ratios are measured side by side in
// one run; the absolute times only say where things stand.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/machine/game_composition.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "core/statistics/session_plan.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;
using Line = std::optional<std::int64_t>;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

MachineSettings settingsOf(int d, float cost) {
    MachineSettings s;
    setDefaultSettings(s);
    s.jackpotDenominator = static_cast<std::int16_t>(d);
    s.spinEfficiency = cost;
    return s;
}

struct Case {
    const char* name;
    RunStanding standing;
    SessionPlan plan;
};

// The share of `sessions` sessions of the real machine that lose the budget.
double monteCarloRuin(const Case& c, int sessions) {
    const auto state = std::make_unique<MachineState>();
    MersenneUniform random;
    int ruined = 0;
    for (int i = 0; i < sessions; ++i) {
        *state = MachineState{};
        initialiseMachineState(*state);
        state->ballsHeld = c.standing.ballsHeld;
        random.seed(static_cast<std::uint64_t>(i) + 1);
        for (std::int64_t g = 0; g < c.plan.games; ++g) {
            playGame(*state, c.standing.settings, random, nullptr);
            const std::optional<SessionEnd> end = lineReached(c.plan, balanceOf(state->ballsHeld));
            if (end) {
                ruined += *end == SessionEnd::Budget ? 1 : 0;
                break;
            }
        }
    }
    return static_cast<double>(ruined) / sessions;
}

double lawSeconds(const Case& c, SessionLaw* out = nullptr) {
    const Clock::time_point start = Clock::now();
    const std::optional<SessionLaw> law = sessionLaw(c.standing, c.plan);
    const double seconds = secondsSince(start);
    if (out != nullptr && law) {
        *out = *law;
    }
    return seconds;
}

double daysSession(const Case& day, int rounds) {
    std::vector<double> exact;
    std::vector<double> sampled;
    SessionLaw law;
    double share = 0;
    for (int round = 0; round < rounds; ++round) {
        exact.push_back(lawSeconds(day, &law));
        const Clock::time_point start = Clock::now();
        share = monteCarloRuin(day, 10000);
        sampled.push_back(secondsSince(start));
    }
    std::printf("1. %s\n   exact law   %10.3f ms   ruin %.6f\n"
                "   10^4 runs   %10.3f ms   ruin %.4f\n   ratio       %10.0f\n\n",
                day.name, 1e3 * median(exact), law.ruinChance, 1e3 * median(sampled), share,
                median(sampled) / median(exact));
    return median(exact);
}

void millionGames(const std::vector<Case>& cases, double day, int rounds) {
    std::printf("2. 10^6 games          median ms   x a day's session   ruin       target\n");
    for (const Case& c : cases) {
        std::vector<double> times;
        SessionLaw law;
        for (int round = 0; round < rounds; ++round) {
            times.push_back(lawSeconds(c, &law));
        }
        std::printf("   %-20s %9.1f   %17.0f   %.6f   %.6f\n", c.name, 1e3 * median(times),
                    median(times) / day, law.ruinChance, law.targetChance);
    }
    std::printf("\n");
}

void stopLatency(const Case& c) {
    std::stop_source source;
    Clock::time_point requested;
    double latency = 0;
    bool stopped = false;
    std::thread worker([&] {
        const bool gave = sessionLaw(c.standing, c.plan, source.get_token()).has_value();
        latency = secondsSince(requested);
        stopped = !gave;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    requested = Clock::now();
    source.request_stop();
    worker.join();
    std::printf("3. stop request to return (%s): %.3f ms%s\n", c.name, 1e3 * latency,
                stopped ? "" : " (it had finished before the request)");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Case day{"a day's session", {0, settingsOf(240, 18.5f)}, {Line{10000}, Line{20000}, 10000}};
    const std::vector<Case> million{
        {"both lines, border", {0, settingsOf(222, 18.0f)}, {Line{100000}, Line{200000}, 1'000'000}},
        {"budget, fair", {0, settingsOf(40, 100.0f)}, {Line{100000}, std::nullopt, 1'000'000}},
        {"target, fair", {0, settingsOf(40, 100.0f)}, {std::nullopt, Line{100000}, 1'000'000}},
        {"budget, runaway", {0, settingsOf(20, 100.0f)}, {Line{100000}, std::nullopt, 1'000'000}},
    };
    const double dayTime = daysSession(day, rounds);
    millionGames(million, dayTime, rounds);
    stopLatency(million[1]);
    return 0;
}
