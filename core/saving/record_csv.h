#pragma once

#include <string>

#include "core/statistics/slump_store.h"

namespace karamerio {

// The balance record as CSV for a spreadsheet: a header, then one row a
// bucket of games: its first and last game, the lowest, highest and last
// balance in it, and its jackpots.
std::string recordCsv(const SlumpStore& store);

} // namespace karamerio
