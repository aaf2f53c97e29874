#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace karamerio {

// A stretch of games played at one jackpot probability.
struct JackpotStretch {
    std::int64_t games = 0;
    double probability = 0;
};

// The law of the jackpot count K after a run: binomial in each stretch of
// settings, so K is a sum of binomials, one for each jackpot probability the
// run was played at (stretches at the same probability add up to one
// binomial).
//
// - One probability: exact at any length, from Boost.Math's binomial law.
// - Several: exact over the window that holds the law's mass, from its
//   characteristic function sampled at one point per count of the window:
//   a sum of terms is one geometric sum a sample, and only a few dozen
//   samples matter however wide the window (see jackpot_law.cpp for the
//   error: some 3e-12 in P(K <= k) at 10^9 games, held to 1e-9 by the tests).
// - A window wider than kMostPoints counts (about 7.5 * 10^10 games all at
//   1/20, more over rarer odds): the normal law with its skewness
//   corrected (Edgeworth's series for the distribution, Cornish-Fisher's for
//   the quantiles) and a continuity correction, marked not exact.
class JackpotLaw {
public:
    // The widest window computed exactly. The cost does not grow with the
    // width; the rounding does (with the mean over the deviation), and at
    // 2^20 counts (7.5 * 10^10 games at 1/20) it is about 4e-10.
    static constexpr std::int64_t kMostPoints = std::int64_t{1} << 20;

    // `oddsKnown` false: the stretches' probabilities are averages of games
    // played at others, and the law is only an approximation.
    explicit JackpotLaw(std::span<const JackpotStretch> stretches, bool oddsKnown = true);

    double mean() const { return mean_; }
    double variance() const { return variance_; }
    bool isExact() const { return kind_ != Kind::Approximate && oddsKnown_; }
    // The most jackpots the run can have: every game a jackpot.
    std::int64_t most() const { return most_; }

    // P(K <= k).
    double cdf(std::int64_t k) const;
    // P(K >= k).
    double atLeast(std::int64_t k) const;
    // The smallest k whose cumulative probability reaches `level` (0..1).
    std::int64_t quantile(double level) const;

private:
    enum class Kind { Single, Transformed, Approximate };
    void transform(std::span<const std::pair<double, std::int64_t>> parts);
    // The sum of the window's terms first_ + a .. first_ + b.
    double rangeSum(std::int64_t a, std::int64_t b) const;
    double approximateCdf(std::int64_t k) const;

    Kind kind_ = Kind::Single;
    bool oddsKnown_ = true;
    double mean_ = 0;
    double variance_ = 0;
    double skewness_ = 0;
    std::int64_t most_ = 0;
    // Single: its games and probability.
    std::int64_t games_ = 0;
    double probability_ = 0;
    // Transformed: the window's first count and its width N, and the
    // characteristic function's samples at 2 pi j / N times e^{-i w first_}
    // (j from 0 while they matter) with sin(pi j / N).
    std::int64_t first_ = 0;
    std::int64_t points_ = 0;
    std::vector<std::complex<double>> samples_;
    std::vector<double> halfSines_;
};

} // namespace karamerio
