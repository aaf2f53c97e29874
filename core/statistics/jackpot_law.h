#pragma once

#include <cstdint>
#include <span>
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
// - Several: their exact convolution while it is small (its cost, the
//   products of the laws' widths, at most kConvolutionBudget terms).
// - Beyond: the normal law with its skewness corrected (Edgeworth's series
//   for the distribution, Cornish-Fisher's for the quantiles) and a
//   continuity correction; its quantiles are within one jackpot of the
//   exact ones.
class JackpotLaw {
public:
    static constexpr double kConvolutionBudget = 2e5;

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
    enum class Kind { Single, Convolved, Approximate };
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
    // Convolved: P(K <= first_ + i), and P(K >= first_ + i).
    std::int64_t first_ = 0;
    std::vector<double> below_;
    std::vector<double> above_;
};

} // namespace karamerio
