/*
 * Builds the whole table in one string, a row for each bucket in the store's order, with an empty
 * store giving the header alone.
 */
#include "core/saving/record_csv.h"

namespace karamerio {

std::string recordCsv(const SlumpStore& store) {
    std::string csv = "first_game,last_game,min_balance,max_balance,last_balance,jackpots\n";
    for (std::size_t i = 0; i < store.size(); ++i) {
        const SlumpBucket& bucket = store.bucket(i);
        for (const std::int64_t value : {store.firstGame(i), store.lastGame(i), bucket.minBalance,
                                         bucket.maxBalance, bucket.lastBalance}) {
            // A comma follows each of these five values, so jackpots ends the row.
            csv += std::to_string(value);
            csv += ',';
        }
        csv += std::to_string(bucket.jackpots);
        csv += '\n';
    }
    return csv;
}

} // namespace karamerio
