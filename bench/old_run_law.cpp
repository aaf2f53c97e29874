#include "bench/old_run_law.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace karamerio::bench {

namespace {

// P(no run of r misses in m games), for a jackpot probability b a game.
double noRun(std::int64_t m, std::int64_t r, double b) {
    if (m < r || b >= 1) {
        return 1;
    }
    if (r <= 0 || b <= 0) {
        return 0;
    }
    const double logMiss = std::log1p(-b); // log a
    const double runOfR = std::exp(static_cast<double>(r) * logMiss);
    if (m <= 2 * r) {
        // At most one maximal run of r can start: at game 1, or after a
        // jackpot at games 1 .. m - r.
        return 1 - runOfR * (1 + static_cast<double>(m - r) * b);
    }
    constexpr std::int64_t kExactGames = 100'000;
    if (m <= kExactGames) {
        // q_k = q_(k-1) - b a^r q_(k-r-1): the first run of r ends at game k.
        std::vector<double> q(static_cast<std::size_t>(m + 1), 1.0);
        q[static_cast<std::size_t>(r)] = 1 - runOfR;
        const double first = b * runOfR;
        for (std::int64_t k = r + 1; k <= m; ++k) {
            q[static_cast<std::size_t>(k)] =
                q[static_cast<std::size_t>(k - 1)] - first * q[static_cast<std::size_t>(k - r - 1)];
        }
        return std::max(0.0, q[static_cast<std::size_t>(m)]);
    }
    // Feller: q_m ~ (1 - a x) / ((r + 1 - r x) b) x^-(m + 1), x the root
    // above 1 of 1 - x + b a^r x^(r + 1) = 0, found by Newton's method on
    // x = 1 + d from below.
    const double c = b * runOfR;
    const double rr = static_cast<double>(r);
    double d = c;
    for (int i = 0; i < 100; ++i) {
        const double grow = std::exp((rr + 1) * std::log1p(d));
        const double f = c * grow - d;
        const double slope = c * (rr + 1) * grow / (1 + d) - 1;
        const double next = d - f / slope;
        if (!(next > 0) || std::abs(next - d) <= 1e-17 * std::max(1.0, next)) {
            d = next > 0 ? next : d;
            break;
        }
        d = next;
    }
    const double x = 1 + d;
    const double a = 1 - b;
    const double factor = (1 - a * x) / ((rr + 1 - rr * x) * b);
    return std::clamp(factor * std::exp(-static_cast<double>(m + 1) * std::log1p(d)), 0.0, 1.0);
}

} // namespace

double droughtChanceByStretch(std::span<const JackpotStretch> stretches, std::int64_t length) {
    if (length <= 1) {
        return stretches.empty() ? 0.0 : 1.0;
    }
    // Neighbouring stretches at one probability are one stretch: a run of
    // misses across their boundary counts as it should.
    std::vector<JackpotStretch> joined;
    for (const JackpotStretch& s : stretches) {
        if (s.games <= 0) {
            continue;
        }
        if (!joined.empty() && joined.back().probability == s.probability) {
            joined.back().games += s.games;
        } else {
            joined.push_back(s);
        }
    }
    // The games before the last one.
    std::int64_t left = -1;
    for (const JackpotStretch& s : joined) {
        left += s.games;
    }
    double none = 1;
    for (const JackpotStretch& s : joined) {
        const std::int64_t m = std::min(s.games, left);
        left -= m;
        if (m > 0) {
            none *= noRun(m, length - 1, s.probability);
        }
    }
    return std::clamp(1 - none, 0.0, 1.0);
}

} // namespace karamerio::bench
