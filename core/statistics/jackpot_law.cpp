#include "core/statistics/jackpot_law.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/normal.hpp>

namespace karamerio {

namespace {

// Quantiles as the smallest whole count whose cumulative probability reaches
// the level; errors as values, never exceptions.
using Policy = boost::math::policies::policy<
    boost::math::policies::discrete_quantile<boost::math::policies::integer_round_up>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
using Binomial = boost::math::binomial_distribution<double, Policy>;
using Normal = boost::math::normal_distribution<double, Policy>;

// The mass window's half-width t from Bernstein's inequality for a sum of
// independent Bernoulli trials: P(|K - mean| >= t) <= 2 exp(-t^2 / (2 (var +
// t / 3))); with t below, each tail left out holds less than 1e-16.
double halfWidth(double variance) {
    const double l = 16 * std::log(10.0);
    return l / 3 + std::sqrt(l * l / 9 + 2 * l * variance);
}

// Below this log-modulus a sample of the characteristic function is dropped:
// each dropped sample is under e^-80 < 1e-34, and their sum too.
constexpr double kNegligible = -80;

// log((1 - p) + p e^{iw}) for one game, accurate near w = 0 where the modulus
// is 1 - O(w^2): its real part from log1p of |z|^2 - 1 = -4 p q sin^2(w/2).
std::complex<double> logFactor(double p, double w, double halfSine) {
    const double s2 = halfSine * halfSine;
    return {0.5 * std::log1p(-4 * p * (1 - p) * s2), std::atan2(p * std::sin(w), 1 - 2 * p * s2)};
}

} // namespace

JackpotLaw::JackpotLaw(std::span<const JackpotStretch> stretches, bool oddsKnown)
    : oddsKnown_(oddsKnown) {
    // Stretches at one probability are one binomial.
    std::map<double, std::int64_t> byProbability;
    double third = 0; // the third central moment
    for (const JackpotStretch& s : stretches) {
        if (s.games <= 0) {
            continue;
        }
        most_ += s.games;
        const double p = std::clamp(s.probability, 0.0, 1.0);
        const double n = static_cast<double>(s.games);
        mean_ += n * p;
        variance_ += n * p * (1 - p);
        third += n * p * (1 - p) * (1 - 2 * p);
        if (p > 0) {
            byProbability[p] += s.games;
        }
    }
    skewness_ = variance_ > 0 ? third / std::pow(variance_, 1.5) : 0;

    if (byProbability.size() <= 1) {
        kind_ = Kind::Single;
        if (!byProbability.empty()) {
            probability_ = byProbability.begin()->first;
            games_ = byProbability.begin()->second;
        }
        return;
    }
    const std::vector<std::pair<double, std::int64_t>> parts(byProbability.begin(),
                                                             byProbability.end());
    transform(parts);
}

// K's law over its mass window [lo, lo + N), N = the window's counts, from
// its characteristic function phi(w) = prod (q + p e^{iw})^n at w_j = 2 pi j
// / N: sum_j phi(w_j) e^{-i w_j (lo + m)} = N sum_{k = lo + m mod N} P(K = k),
// each term plus the mass folded onto it from outside the window (under
// 2e-16 in all). A sum of terms over a range of m is then one geometric sum
// a sample (rangeSum), so nothing of the window's width is stored or
// transformed. Rounding: each sample's phase is off by about eps * mean * w,
// so a sum of terms is off by about eps * 3 * mean / sd, some 3e-12 at 10^9
// games at 1/20, far below the 1e-9 the figures are held to.
void JackpotLaw::transform(std::span<const std::pair<double, std::int64_t>> parts) {
    const double t = halfWidth(variance_);
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(mean_ - t)));
    const auto hi = static_cast<std::int64_t>(
        std::min(static_cast<double>(most_), std::ceil(mean_ + t)));
    const std::int64_t points = hi - lo + 1;
    if (points > kMostPoints) {
        kind_ = Kind::Approximate;
        return;
    }
    kind_ = Kind::Transformed;
    first_ = lo;
    points_ = points;
    const double n = static_cast<double>(points);
    // |phi| falls as w goes from 0 to pi (each factor's modulus does), so the
    // samples stop at the first negligible one; phi(-w) is phi(w)'s conjugate.
    for (std::int64_t j = 0; 2 * j <= points; ++j) {
        const double w = 2 * std::numbers::pi * static_cast<double>(j) / n;
        const double halfSine = std::sin(w / 2);
        std::complex<double> log{0, 0};
        for (const auto& [p, games] : parts) {
            log += static_cast<double>(games) * logFactor(p, w, halfSine);
        }
        if (log.real() < kNegligible) {
            break;
        }
        // e^{-i w_j lo}, its phase reduced exactly in whole numbers.
        const std::int64_t turn = j * lo % points;
        const double phase = log.imag() - 2 * std::numbers::pi * static_cast<double>(turn) / n;
        samples_.push_back(std::polar(std::exp(log.real()), phase));
        halfSines_.push_back(halfSine);
    }
}

// sum of the window's terms m = a .. b: (1/N) sum_j psi_j sum_m e^{-i w_j m},
// the inner sum e^{-i w_j (a + b) / 2} sin(w_j (b - a + 1) / 2) / sin(w_j / 2);
// their powers of j by multiplication (an error of j eps, j a few dozen).
double JackpotLaw::rangeSum(std::int64_t a, std::int64_t b) const {
    const double n = static_cast<double>(points_);
    const std::int64_t count = b - a + 1;
    const std::complex<double> middle = std::polar(1.0, -std::numbers::pi *
                                                             static_cast<double>((a + b) % (2 * points_)) / n);
    const std::complex<double> length =
        std::polar(1.0, std::numbers::pi * static_cast<double>(count % (2 * points_)) / n);
    double sum = samples_.front().real() * static_cast<double>(count);
    std::complex<double> middleJ = 1;
    std::complex<double> lengthJ = 1;
    for (std::size_t j = 1; j < samples_.size(); ++j) {
        middleJ *= middle;
        lengthJ *= length;
        // The sample at -w_j is this one's conjugate, and so is its sum,
        // except at w_j = pi, its own.
        const double both = 2 * static_cast<std::int64_t>(j) == points_ ? 1 : 2;
        sum += both * (samples_[j] * middleJ).real() * lengthJ.imag() / halfSines_[j];
    }
    return std::clamp(sum / n, 0.0, 1.0);
}

double JackpotLaw::approximateCdf(std::int64_t k) const {
    // The variance is above 0 here: Approximate needs two different nonzero probabilities, and at
    // most one of them can be 1.
    const double sigma = std::sqrt(variance_);
    const double x = (static_cast<double>(k) + 0.5 - mean_) / sigma;
    const double phi = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
    // The skewness term can push the value slightly outside 0 to 1, hence the clamp. At x = 0 with
    // skewness 0.3 it adds 0.399 * 0.3 / 6, giving about 0.52.
    const double value = boost::math::cdf(Normal(0, 1), x) - phi * skewness_ / 6 * (x * x - 1);
    return std::clamp(value, 0.0, 1.0);
}

double JackpotLaw::cdf(std::int64_t k) const {
    if (k < 0) {
        return 0;
    }
    if (k >= most_) {
        return 1;
    }
    switch (kind_) {
    case Kind::Single:
        if (games_ == 0) {
            return 1;
        }
        return k >= games_ ? 1.0
                           : boost::math::cdf(Binomial(static_cast<double>(games_), probability_),
                                              static_cast<double>(k));
    case Kind::Transformed:
        if (k < first_) {
            return 0;
        }
        return rangeSum(0, std::min(k - first_, points_ - 1));
    case Kind::Approximate:
        return approximateCdf(k);
    }
    return 1;
}

double JackpotLaw::atLeast(std::int64_t k) const {
    if (k <= 0) {
        return 1;
    }
    if (k > most_) {
        return 0;
    }
    switch (kind_) {
    case Kind::Single:
        if (games_ == 0 || k > games_) {
            return 0;
        }
        // The upper tail directly, accurate where it is tiny.
        return boost::math::cdf(boost::math::complement(
            Binomial(static_cast<double>(games_), probability_), static_cast<double>(k - 1)));
    case Kind::Transformed:
        if (k <= first_) {
            return 1;
        }
        return k - first_ >= points_ ? 0.0 : rangeSum(k - first_, points_ - 1);
    case Kind::Approximate:
        return 1 - approximateCdf(k - 1);
    }
    return 0;
}

std::int64_t JackpotLaw::quantile(double level) const {
    if (level <= 0 || most_ == 0) {
        return 0;
    }
    switch (kind_) {
    case Kind::Single: {
        if (games_ == 0) {
            return 0;
        }
        const double q = boost::math::quantile(Binomial(static_cast<double>(games_), probability_),
                                               std::min(level, 1.0));
        return static_cast<std::int64_t>(q);
    }
    case Kind::Transformed: {
        // The smallest m whose sum of terms 0 .. m reaches the level.
        std::int64_t low = -1; // does not reach
        std::int64_t high = points_ - 1;
        while (high - low > 1) {
            const std::int64_t mid = low + (high - low) / 2;
            (rangeSum(0, mid) >= level ? high : low) = mid;
        }
        return first_ + high;
    }
    case Kind::Approximate: {
        // Cornish-Fisher's estimate, then the smallest k whose (Edgeworth)
        // cumulative probability reaches the level.
        const double z =
            boost::math::quantile(Normal(0, 1), std::clamp(level, 1e-300, 1.0 - 1e-16));
        const double w = z + skewness_ / 6 * (z * z - 1);
        auto k = static_cast<std::int64_t>(std::ceil(mean_ + std::sqrt(variance_) * w - 0.5));
        k = std::clamp<std::int64_t>(k, 0, most_);
        while (k > 0 && approximateCdf(k - 1) >= level) {
            --k;
        }
        while (k < most_ && approximateCdf(k) < level) {
            ++k;
        }
        return k;
    }
    }
    return 0;
}

} // namespace karamerio
