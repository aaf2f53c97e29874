#include "core/statistics/jackpot_law.h"

#include <algorithm>
#include <cmath>
#include <map>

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

// How far either side of its mean a binomial's terms are kept for a
// convolution: beyond 12 standard deviations (and ten counts) the mass left
// out is below 10^-30.
constexpr double kTailSigmas = 12;
constexpr double kTailCounts = 10;

struct Window {
    std::int64_t first = 0;
    std::vector<double> terms;
};

// The terms of Binomial(n, p) over the window that holds its mass, from its
// mode outwards by the ratio of neighbouring terms.
Window termsOf(std::int64_t n, double p) {
    const double nd = static_cast<double>(n);
    const double sigma = std::sqrt(nd * p * (1 - p));
    const auto lo = static_cast<std::int64_t>(
        std::max(0.0, std::floor(nd * p - kTailSigmas * sigma - kTailCounts)));
    const auto hi = static_cast<std::int64_t>(
        std::min(nd, std::ceil(nd * p + kTailSigmas * sigma + kTailCounts)));
    Window w;
    w.first = lo;
    w.terms.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    const Binomial law(nd, p);
    const std::int64_t mode =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((nd + 1) * p)), lo, hi);
    const double odds = p / (1 - p);
    double term = boost::math::pdf(law, static_cast<double>(mode));
    w.terms[static_cast<std::size_t>(mode - lo)] = term;
    for (std::int64_t k = mode; k < hi; ++k) {
        term *= odds * static_cast<double>(n - k) / static_cast<double>(k + 1);
        w.terms[static_cast<std::size_t>(k + 1 - lo)] = term;
    }
    term = w.terms[static_cast<std::size_t>(mode - lo)];
    for (std::int64_t k = mode; k > lo; --k) {
        term *= static_cast<double>(k) / (odds * static_cast<double>(n - k + 1));
        w.terms[static_cast<std::size_t>(k - 1 - lo)] = term;
    }
    return w;
}

Window convolve(const Window& a, const Window& b) {
    Window out;
    out.first = a.first + b.first;
    out.terms.assign(a.terms.size() + b.terms.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.terms.size(); ++i) {
        const double ai = a.terms[i];
        if (ai == 0) {
            continue;
        }
        for (std::size_t j = 0; j < b.terms.size(); ++j) {
            out.terms[i + j] += ai * b.terms[j];
        }
    }
    return out;
}

double width(std::int64_t n, double p) {
    const double nd = static_cast<double>(n);
    return std::min(nd + 1, 2 * (kTailSigmas * std::sqrt(nd * p * (1 - p)) + kTailCounts) + 1);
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
    // The cost of convolving the laws one after the other, smallest first.
    std::vector<std::pair<double, std::int64_t>> parts(byProbability.begin(), byProbability.end());
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        return width(a.second, a.first) < width(b.second, b.first);
    });
    double cost = 0;
    double sum = width(parts.front().second, parts.front().first);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const double w = width(parts[i].second, parts[i].first);
        cost += sum * w;
        sum += w - 1;
    }
    if (cost > kConvolutionBudget) {
        kind_ = Kind::Approximate;
        return;
    }
    kind_ = Kind::Convolved;
    Window law = termsOf(parts.front().second, parts.front().first);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        law = convolve(law, termsOf(parts[i].second, parts[i].first));
    }
    first_ = law.first;
    below_.resize(law.terms.size());
    above_.resize(law.terms.size());
    double running = 0;
    for (std::size_t i = 0; i < law.terms.size(); ++i) {
        running += law.terms[i];
        below_[i] = running;
    }
    running = 0;
    for (std::size_t i = law.terms.size(); i-- > 0;) {
        running += law.terms[i];
        above_[i] = running;
    }
}

double JackpotLaw::approximateCdf(std::int64_t k) const {
    const double sigma = std::sqrt(variance_);
    const double x = (static_cast<double>(k) + 0.5 - mean_) / sigma;
    const double phi = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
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
    case Kind::Convolved:
        if (k < first_) {
            return 0;
        }
        return std::min(1.0,
                        below_[std::min(below_.size() - 1, static_cast<std::size_t>(k - first_))]);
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
    case Kind::Convolved:
        if (k < first_) {
            return 1;
        }
        return k - first_ >= static_cast<std::int64_t>(above_.size())
                   ? 0.0
                   : std::min(1.0, above_[static_cast<std::size_t>(k - first_)]);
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
    case Kind::Convolved: {
        const auto it = std::lower_bound(below_.begin(), below_.end(), level);
        return first_ + static_cast<std::int64_t>(
                            std::min<std::size_t>(it - below_.begin(), below_.size() - 1));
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
