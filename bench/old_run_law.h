#pragma once

#include <cstdint>
#include <span>

#include "core/statistics/jackpot_law.h"

namespace karamerio::bench {

// The drought chance as the program computed it before it followed a drought
// across a change of settings: each stretch's chance of no run of misses on
// its own, multiplied. Kept here, and only here, so that the benchmark can
// set today's law beside it in one run; it drops every drought that spans a
// change of settings.
double droughtChanceByStretch(std::span<const JackpotStretch> stretches, std::int64_t length);

} // namespace karamerio::bench
