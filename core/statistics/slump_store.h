#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace karamerio {

// One stretch of games of the balance record.
struct SlumpBucket {
    std::int64_t minBalance = 0;
    std::int64_t maxBalance = 0;
    std::int64_t lastBalance = 0;
    std::int64_t jackpots = 0;
};

// The balance over a whole run in fixed memory. Every bucket but the last
// covers `gamesPerBucket()` consecutive games; when the buckets are all used,
// neighbours are merged pairwise and the width doubles. A merge keeps the
// minimum, maximum, last balance and the jackpot count exactly, so the
// summary of any run of buckets is the exact summary of its games.
//
// Adding a game is O(1) amortised: a merge of all buckets comes only after
// as many games again as the buckets already hold.
class SlumpStore {
public:
    static constexpr std::size_t kCapacity = 4096;

    SlumpStore() = default;

    void add(std::int64_t balance, bool jackpot);
    void clear();

    std::int64_t games() const { return games_; }
    std::size_t size() const { return used_; }
    std::int64_t gamesPerBucket() const { return width_; }
    const SlumpBucket& bucket(std::size_t index) const { return buckets_[index]; }
    // The first game (1-based) and the last game a bucket covers.
    std::int64_t firstGame(std::size_t index) const {
        return static_cast<std::int64_t>(index) * width_ + 1;
    }
    std::int64_t lastGame(std::size_t index) const;

    // The summary of the whole run: exact whatever the merges.
    SlumpBucket whole() const;

    // What the store occupies, whatever the run's length.
    static constexpr std::size_t memoryBytes() { return sizeof(SlumpStore); }

private:
    // A saved run's file writes and reads the fields (core/saving).
    friend struct RecordFields;
    void mergePairs();

    std::array<SlumpBucket, kCapacity> buckets_{};
    std::size_t used_ = 0;
    std::int64_t width_ = 1;
    std::int64_t inLast_ = 0; // games in the last bucket
    std::int64_t games_ = 0;
};

// Two neighbouring buckets as one.
SlumpBucket mergeBuckets(const SlumpBucket& earlier, const SlumpBucket& later);

} // namespace karamerio
