/*
 * Works out the expected figures of a run in one of two ways. Without a record, the run counts as
 * one stretch at the request's settings, and its outlook is cached by number of games. With a
 * record, the odds and stretches come from the ledger, topped up with games it does not hold yet,
 * and the cache is not used.
 */
#include "app/report/expectation_cache.h"

#include <algorithm>
#include <cmath>

#include "core/statistics/run_statistics.h"

namespace karamerio {

ExpectedFigures ExpectationCache::of(const RunResult& run) {
    if (record_ != nullptr) {
        return ofRecord(run);
    }
    const OddsHistory odds = oddsOf(run.games);
    auto it = known_.find(run.games);
    if (it == known_.end()) {
        const RunFacts facts{run.jackpots, run.longestDrought,
                             run.games * ballsBookedPerGame(settings_.spinEfficiency)};
        // The stored outlook also carries the jackpots and drought of the first run with this many
        // games; the lines below replace those two for each run.
        it = known_.emplace(run.games, runOutlook(odds, facts, true)).first;
    }
    // A copy, so the changes that follow leave the cached outlook as it was.
    ExpectedFigures figures{it->second, {}};
    // What depends on the run's own jackpots and droughts.
    figures.outlook.atLeastTheseJackpots = jackpotLawOf(odds).atLeast(run.jackpots);
    figures.outlook.longestDrought = DroughtLaw(odds).atLeast(run.longestDrought);
    const GameExpectation game = expectationOf(settings_);
    figures.stretches.push_back({0, run.games, false, settings_, run.jackpots,
                                 static_cast<double>(run.games) * game.jackpotProbability});
    return figures;
}

// The record follows the counters one game behind: the run's last game,
// played at the settings in force, is added to it here.
ExpectedFigures ExpectationCache::ofRecord(const RunResult& run) const {
    const ExpectationLedger& ledger = record_->expectations();
    // With 501 games run and 500 in the ledger, one is unrecorded; the floor of zero keeps a
    // ledger that is ahead from giving a negative count.
    const std::int64_t unrecorded = std::max<std::int64_t>(0, run.games - ledger.games());
    const GameExpectation now = expectationOf(settings_);
    OddsHistory odds = ledger.oddsUpTo(ledger.games());
    std::vector<StretchSummary> stretches = ledger.summaries();
    if (unrecorded > 0) {
        odds.played.push_back({unrecorded, now.jackpotProbability});
        const std::int64_t jackpots = run.jackpots - record_->jackpots();
        // The unrecorded games extend the last stretch only if it has settings of its own and they
        // give the same expectation; otherwise a new, empty stretch starts where the ledger ends.
        if (stretches.empty() || stretches.back().merged ||
            !sameExpectation(stretches.back().settings, settings_)) {
            stretches.push_back({ledger.games(), 0, false, settings_, 0, 0});
        }
        StretchSummary& last = stretches.back();
        last.games += unrecorded;
        // A negative count marks jackpots as unknown, and must stay negative rather than be added
        // to.
        last.jackpots += last.jackpots < 0 ? 0 : jackpots;
        last.expectedJackpots += static_cast<double>(unrecorded) * now.jackpotProbability;
    }
    const RunFacts facts{
        run.jackpots,
        std::max({record_->droughts().longest(), record_->openDrought() + unrecorded,
                  run.longestDrought}),
        static_cast<std::int64_t>(std::llround(ledger.totals().ballsBooked)) +
            unrecorded * ballsBookedPerGame(settings_.spinEfficiency)};
    return {runOutlook(odds, facts, true), std::move(stretches)};
}

OddsHistory ExpectationCache::oddsOf(std::int64_t games) const {
    OddsHistory odds;
    odds.played.push_back({games, expectationOf(settings_).jackpotProbability});
    return odds;
}

} // namespace karamerio
