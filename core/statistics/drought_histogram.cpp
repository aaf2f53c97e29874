#include "core/statistics/drought_histogram.h"

#include <algorithm>
#include <cmath>

namespace karamerio {

namespace {

// Edges 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 16, ...: 2^(i/4) rounded, each at
// least one past the one before, so no bin is empty of lengths.
constexpr std::array<std::int64_t, DroughtHistogram::kBinCount + 1> makeEdges() {
    std::array<std::int64_t, DroughtHistogram::kBinCount + 1> edges{};
    // 2^(1/4), squared and squared again, is 2; successive powers of it are
    // computed by multiplying, which stays well within a double's accuracy.
    constexpr double kStep = 1.189207115002721;
    double power = 1.0;
    edges[0] = 1;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        power *= kStep;
        const auto rounded = static_cast<std::int64_t>(power + 0.5);
        edges[i] = std::max(edges[i - 1] + 1, rounded);
    }
    return edges;
}

constexpr auto kEdges = makeEdges();

} // namespace

std::int64_t DroughtHistogram::lowerEdge(std::size_t index) {
    return kEdges[index];
}

std::size_t DroughtHistogram::binOf(std::int64_t drought) {
    // The bin whose range holds `drought`: the last edge not above it.
    const auto* end = kEdges.data() + kBinCount;
    const auto* it = std::upper_bound(kEdges.data(), end, drought);
    return it == kEdges.data() ? 0 : static_cast<std::size_t>(it - kEdges.data() - 1);
}

void DroughtHistogram::add(std::int64_t drought) {
    ++counts_[binOf(drought)];
    ++droughts_;
    longest_ = std::max(longest_, drought);
}

void DroughtHistogram::clear() {
    counts_.fill(0);
    droughts_ = 0;
    longest_ = 0;
}

double geometricShare(double p, std::int64_t first, std::int64_t end) {
    // log1p keeps (1 - p)^k accurate for a small p and a large k.
    const double logMiss = std::log1p(-p);
    return std::exp(logMiss * static_cast<double>(first - 1)) -
           std::exp(logMiss * static_cast<double>(end - 1));
}

} // namespace karamerio
