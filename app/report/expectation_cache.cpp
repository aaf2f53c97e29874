#include "app/report/expectation_cache.h"

namespace karamerio {

const BalanceOutlook& ExpectationCache::of(std::int64_t games) {
    const auto it = known_.find(games);
    return it != known_.end() ? it->second
                              : known_.emplace(games, outlookOf(settings_, games)).first->second;
}

} // namespace karamerio
