/*
 * Keeps a run's balance record within a fixed number of buckets. add fills the last bucket and
 * opens another when it is full, calling mergePairs first if no slot is left.
 */
#include "core/statistics/slump_store.h"

#include <algorithm>

namespace karamerio {

SlumpBucket mergeBuckets(const SlumpBucket& earlier, const SlumpBucket& later) {
    return {std::min(earlier.minBalance, later.minBalance),
            std::max(earlier.maxBalance, later.maxBalance), later.lastBalance,
            earlier.jackpots + later.jackpots};
}

void SlumpStore::add(std::int64_t balance, bool jackpot) {
    if (used_ == 0 || inLast_ == width_) {
        if (used_ == kCapacity) {
            mergePairs();
        }
        // Tested again because mergePairs changes both used_ and width_.
        if (used_ == 0 || inLast_ == width_) {
            buckets_[used_++] = {balance, balance, balance, 0};
            inLast_ = 0;
        }
    }
    SlumpBucket& last = buckets_[used_ - 1];
    last.minBalance = std::min(last.minBalance, balance);
    last.maxBalance = std::max(last.maxBalance, balance);
    last.lastBalance = balance;
    last.jackpots += jackpot ? 1 : 0;
    ++inLast_;
    ++games_;
}

void SlumpStore::mergePairs() {
    // Called only when every bucket is full, so the pairs are all whole.
    for (std::size_t i = 0; i < used_ / 2; ++i) {
        // Writing in place works because slot i is not read by any later pair.
        buckets_[i] = mergeBuckets(buckets_[2 * i], buckets_[2 * i + 1]);
    }
    used_ /= 2;
    width_ *= 2;
    // The merged last bucket is full at the new width; keeping the old count would put the next
    // game into it.
    inLast_ = width_;
}

void SlumpStore::clear() {
    used_ = 0;
    width_ = 1;
    inLast_ = 0;
    games_ = 0;
}

std::int64_t SlumpStore::lastGame(std::size_t index) const {
    // The last bucket may be part full: at width 4, ten games end the third at 10, not 12.
    return index + 1 == used_ ? games_ : firstGame(index) + width_ - 1;
}

SlumpBucket SlumpStore::whole() const {
    if (used_ == 0) {
        return {};
    }
    SlumpBucket all = buckets_[0];
    for (std::size_t i = 1; i < used_; ++i) {
        all = mergeBuckets(all, buckets_[i]);
    }
    return all;
}

} // namespace karamerio
