#pragma once

// The laws of a run's jackpot count and longest drought computed the plain
// way, term by term and game by game, for tests to hold the program's
// figures against: written apart from the program's own laws.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace karamerio::testing {

// The terms of Binomial(n, p) from the log-gamma function.
inline std::vector<double> binomialTerms(std::int64_t n, double p) {
    std::vector<double> terms(static_cast<std::size_t>(n + 1));
    for (std::int64_t k = 0; k <= n; ++k) {
        const double nd = static_cast<double>(n);
        const double kd = static_cast<double>(k);
        terms[static_cast<std::size_t>(k)] =
            std::exp(std::lgamma(nd + 1) - std::lgamma(kd + 1) - std::lgamma(nd - kd + 1) +
                     kd * std::log(p) + (nd - kd) * std::log1p(-p));
    }
    return terms;
}

inline std::vector<double> convolved(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            out[i + j] += a[i] * b[j];
        }
    }
    return out;
}

// The smallest count whose cumulative probability reaches the level.
inline std::int64_t countAt(const std::vector<double>& terms, double level) {
    double sum = 0;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        sum += terms[k];
        if (sum >= level) {
            return static_cast<std::int64_t>(k);
        }
    }
    return static_cast<std::int64_t>(terms.size()) - 1;
}

// P(a run of `length` - 1 misses among games 1 .. n-1), the whole
// distribution of the current run of misses moved game by game through the
// stretches (games, jackpot denominator) in order.
// Any list of (games, denominator) pairs serves, whatever its integer types.
template <class Stretches = std::vector<std::pair<std::int64_t, int>>>
double droughtChanceOf(const Stretches& stretches, std::int64_t length) {
    std::int64_t games = 0;
    for (const auto& s : stretches) {
        games += s.first;
    }
    // Every drought is at least one game long, once a game has been played.
    if (length <= 1) {
        return games > 0 ? 1.0 : 0.0;
    }
    const auto r = static_cast<std::size_t>(length - 1);
    std::vector<double> state(r, 0.0);
    state[0] = 1;
    double absorbed = 0;
    std::int64_t played = 0;
    for (const auto& [count, d] : stretches) {
        const double p = 1.0 / d;
        for (std::int64_t g = 0; g < count && played < games - 1; ++g, ++played) {
            double alive = 0;
            for (const double v : state) {
                alive += v;
            }
            absorbed += (1 - p) * state[r - 1];
            for (std::size_t j = r - 1; j > 0; --j) {
                state[j] = (1 - p) * state[j - 1];
            }
            state[0] = p * alive;
        }
    }
    return absorbed;
}

} // namespace karamerio::testing
