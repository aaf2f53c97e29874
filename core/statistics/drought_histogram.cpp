/*
 * Sorts drought lengths into bins by one shared table of edges, and gives the geometric shares
 * expected for a range of lengths. Counting a drought searches the same table that the edge and
 * width queries read, so counts and ranges agree. The shares take plain bounds and touch no
 * counts.
 */
#include "core/statistics/drought_histogram.h"

#include <algorithm>
#include <cmath>

namespace karamerio {

namespace {

// The one-game bins, then 6 x 2^(j/4) rounded.
constexpr std::int64_t kFirstWide = 6;

std::array<std::int64_t, DroughtHistogram::kBinCount + 1> makeEdges() {
    std::array<std::int64_t, DroughtHistogram::kBinCount + 1> edges{};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // Zero at index 5, where both formulas give 6; index 9 has wide = 4, one doubling on, so
        // 12.
        const auto wide = static_cast<std::int64_t>(i) - (kFirstWide - 1);
        edges[i] = wide <= 0 ? static_cast<std::int64_t>(i) + 1
                             : std::llround(static_cast<double>(kFirstWide) *
                                            std::exp2(static_cast<double>(wide) / 4));
    }
    return edges;
}

const auto kEdges = makeEdges();

} // namespace

std::int64_t DroughtHistogram::lowerEdge(std::size_t index) {
    return kEdges[index];
}

double DroughtHistogram::logWidth(std::size_t index) {
    return std::log(static_cast<double>(kEdges[index + 1]) / static_cast<double>(kEdges[index]));
}

double DroughtHistogram::nominalLogWidth() {
    return std::log(2.0) / kBinsPerDoubling;
}

std::size_t DroughtHistogram::binOf(std::int64_t drought) {
    // The bin whose range holds `drought`: the last edge not above it.
    const auto* end = kEdges.data() + kBinCount;
    // The search leaves out the final edge, so longer droughts land in the last bin. A drought of
    // 9 stops at edge 10, index 8, and goes to bin 7.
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

double mixedShare(std::span<const JackpotStretch> played, std::int64_t first, std::int64_t end) {
    double weights = 0;
    double share = 0;
    for (const JackpotStretch& s : played) {
        // 100 games at 0.01 and 100 at 0.03 weigh 1 and 3; a negative game count weighs nothing.
        const double weight = static_cast<double>(std::max<std::int64_t>(0, s.games)) * s.probability;
        weights += weight;
        share += weight * geometricShare(s.probability, first, end);
    }
    // Without expected jackpots this would divide zero by zero.
    return weights > 0 ? share / weights : 0.0;
}

} // namespace karamerio
