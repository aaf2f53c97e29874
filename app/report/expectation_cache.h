#pragma once

#include <cstdint>
#include <map>

#include "core/settings/machine_settings.h"
#include "core/statistics/balance_outlook.h"

namespace karamerio {

// What the exact law of the jackpot count says about a run's balance after
// its games, the same figures as the data window's; computed once for each
// number of games the runs played.
class ExpectationCache {
public:
    explicit ExpectationCache(const MachineSettings& settings) : settings_(settings) {}
    const BalanceOutlook& of(std::int64_t games);

private:
    MachineSettings settings_;
    std::map<std::int64_t, BalanceOutlook> known_;
};

} // namespace karamerio
