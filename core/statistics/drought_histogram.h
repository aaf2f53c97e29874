#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/statistics/jackpot_law.h"

namespace karamerio {

// The droughts of a run: the games from one jackpot to the next, the
// jackpot's own game included (so a jackpot right after a jackpot is a
// drought of 1, and the first drought counts from the start of the run).
//
// The bins have equal widths on a logarithmic scale, four to a doubling, so
// that the long tail of a run with a rare jackpot stays visible beside its
// many short droughts. Below 6 games a quarter of a doubling is narrower
// than one game: there each bin is one game wide (1, 2, 3, 4, 5); from 6 on
// the edges are 6 x 2^(j/4) rounded (6, 7, 8, 10, 12, 14, 17, 20, 24, ...).
// The last bin holds everything from its lower edge up.
class DroughtHistogram {
public:
    static constexpr std::size_t kBinsPerDoubling = 4;
    static constexpr std::size_t kBinCount = 100; // up to about 6 x 2^23.75 games
    // A bin's width on the logarithmic scale, ln(upper / lower edge), and the
    // width of a quarter of a doubling that the wider bins have.
    static double logWidth(std::size_t index);
    static double nominalLogWidth();
    // The lower edge of bin `index` (the first drought length it counts);
    // lowerEdge(kBinCount) is the end of the last bounded range.
    static std::int64_t lowerEdge(std::size_t index);
    static std::size_t binOf(std::int64_t drought);

    void add(std::int64_t drought);
    void clear();

    std::int64_t count(std::size_t bin) const { return counts_[bin]; }
    std::int64_t droughts() const { return droughts_; }
    std::int64_t longest() const { return longest_; }

private:
    // A saved run's file writes and reads the fields (core/saving).
    friend struct RecordFields;
    std::array<std::int64_t, kBinCount> counts_{};
    std::int64_t droughts_ = 0;
    std::int64_t longest_ = 0;
};

// The share of droughts, at a jackpot probability p per game, whose length
// lies in [first, end): (1 - p)^(first - 1) - (1 - p)^(end - 1), the
// geometric distribution summed over the range.
double geometricShare(double p, std::int64_t first, std::int64_t end);

// The same share over the stretches a run was played at: each stretch's
// geometric law, weighted by the jackpots it is expected to end droughts
// with (its games times its probability). A drought that began before a
// change of settings counts at the law of the stretch it ends in.
double mixedShare(std::span<const JackpotStretch> played, std::int64_t first, std::int64_t end);

} // namespace karamerio
