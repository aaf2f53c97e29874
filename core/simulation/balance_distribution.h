#pragma once

#include <cstdint>
#include <vector>

namespace karamerio {

// How the final balance spreads over a number of runs.
struct BalanceDistribution {
    int runs = 0;
    double mean = 0.0;
    double standardDeviation = 0.0; // of a sample: divided by runs - 1
    // Percentage points, each interpolated linearly between the two nearest
    // order statistics (the point p lies at rank p (runs - 1)).
    double percentile5 = 0.0;
    double percentile50 = 0.0;
    double percentile95 = 0.0;
    double shareAhead = 0.0; // share of runs that end with a balance above 0
};

BalanceDistribution balanceDistribution(std::vector<std::int64_t> balances);

// The point p (0..1) of sorted values, interpolated as above.
double percentilePoint(const std::vector<std::int64_t>& sorted, double p);

} // namespace karamerio
