/*
 * Builds the jackpot count's law and the longest drought's from one odds history and reads the
 * outlook's chances and points off them. The balls booked are taken as given, so in the balance
 * only the jackpot count varies.
 */
#include "core/statistics/run_outlook.h"

#include <cmath>

namespace karamerio {

RunOutlook runOutlook(const OddsHistory& odds, const RunFacts& facts, bool droughtPoints,
                      DroughtChainCache* cache) {
    RunOutlook o;
    const JackpotLaw law = jackpotLawOf(odds);
    o.balance = outlookOf(law, facts.ballsBooked);
    o.balanceLow = balanceWith(law.quantile(kPointLow), facts.ballsBooked);
    o.balanceMiddle = balanceWith(law.quantile(kPointMiddle), facts.ballsBooked);
    o.balanceHigh = balanceWith(law.quantile(kPointHigh), facts.ballsBooked);
    o.atLeastTheseJackpots = law.atLeast(facts.jackpots);
    const DroughtLaw droughts(odds, cache);
    o.longestDrought = droughts.atLeast(facts.longestDrought);
    // Without this the three points stay 0, which then means not computed rather than a drought of
    // no games.
    if (droughtPoints) {
        o.longestLow = droughts.quantile(kPointLow);
        o.longestMiddle = droughts.quantile(kPointMiddle);
        o.longestHigh = droughts.quantile(kPointHigh);
    }
    o.exact = o.balance.exact && droughts.isExact();
    return o;
}

RunOutlook runOutlook(const ExpectationLedger& ledger, const RunFacts& facts, bool droughtPoints,
                      DroughtChainCache* cache) {
    return runOutlook(ledger.oddsUpTo(ledger.games()), facts, droughtPoints, cache);
}

} // namespace karamerio
