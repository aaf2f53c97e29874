/*
 * Summarises final balances as mean, spread, percentage points and share of winning runs. The
 * balances are sorted once, and percentilePoint relies on that order.
 */
#include "core/simulation/balance_distribution.h"

#include <algorithm>
#include <cmath>

namespace karamerio {

double percentilePoint(const std::vector<std::int64_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0.0;
    }
    // For five values and p = 0.05 the rank is 0.2, a fifth of the way from the first value to the
    // second.
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At p = 1 the rank is the last index, so the upper neighbour is held there.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return static_cast<double>(sorted[below]) +
           fraction * static_cast<double>(sorted[above] - sorted[below]);
}

BalanceDistribution balanceDistribution(std::vector<std::int64_t> balances) {
    BalanceDistribution d;
    d.runs = static_cast<int>(balances.size());
    if (balances.empty()) {
        return d;
    }
    std::sort(balances.begin(), balances.end());
    double sum = 0.0;
    int ahead = 0;
    for (const std::int64_t b : balances) {
        sum += static_cast<double>(b);
        ahead += b > 0 ? 1 : 0;
    }
    d.mean = sum / d.runs;
    // A single run has no spread to estimate, and dividing by runs - 1 would divide by zero.
    if (d.runs > 1) {
        double squares = 0.0;
        for (const std::int64_t b : balances) {
            const double diff = static_cast<double>(b) - d.mean;
            squares += diff * diff;
        }
        d.standardDeviation = std::sqrt(squares / (d.runs - 1));
    }
    d.percentile5 = percentilePoint(balances, 0.05);
    d.percentile50 = percentilePoint(balances, 0.50);
    d.percentile95 = percentilePoint(balances, 0.95);
    d.shareAhead = static_cast<double>(ahead) / d.runs;
    return d;
}

} // namespace karamerio
