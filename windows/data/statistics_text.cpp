/*
 * Turns a run's statistics and a plan's computed law into the labelled rows of text that a view
 * shows. The helpers at the top format one value each and decide how a missing or extreme one
 * reads; planRows() and statisticsRows() put their results into rows of a fixed order. Nothing is
 * kept between calls here: statisticsRows() gathers its figures afresh from the run and its
 * expectation ledger, and hands the caller's cache on to runOutlook().
 */
#include "windows/data/statistics_text.h"

#include <algorithm>
#include <cmath>

#include "core/statistics/run_outlook.h"
#include "core/statistics/run_statistics.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

namespace {

using chart::groupedDecimal;
using chart::groupedNumber;

// An infinite or NaN x reads "1/—" instead of being formatted as a number.
QString odds(double x) {
    return std::isfinite(x) ? QStringLiteral("1/") + groupedDecimal(x) : QStringLiteral("1/—");
}

QString percent(double share) {
    return std::isfinite(share) ? groupedDecimal(100 * share) + QStringLiteral(" %")
                                : QStringLiteral("—");
}

// A probability to two decimals of a percent, saying so where it rounds to
// nothing or to certainty.
QString chance(double p) {
    // 0.00005 is half of the last decimal shown: 0.00004 is 0.004 %, which would print as zero
    // though it can happen, so it reads as under 0.01 %. Only p <= 0 is called 0 %.
    if (p < 0.00005) {
        return p <= 0 ? QStringLiteral("0 %") : QStringLiteral("0.01 % 未満");
    }
    // The mirror case: 0.99996 would round to 100.00 %, so it reads as over 99.99 %.
    if (p > 0.99995) {
        return p >= 1 ? QStringLiteral("100 %") : QStringLiteral("99.99 % 超");
    }
    return groupedDecimal(100 * p, 2) + QStringLiteral(" %");
}

QString yen(double value) {
    return groupedNumber(std::llround(value)) + QStringLiteral(" 円");
}

QString faultText(PlanFault fault) {
    switch (fault) {
    case PlanFault::BudgetNotPositive:
        return QStringLiteral("予算は 1 円以上にしてください");
    case PlanFault::BudgetAlreadySpent:
        return QStringLiteral("予算はもう尽きています");
    case PlanFault::TargetBelowBalance:
        return QStringLiteral("目標が今の収支より下です");
    // These two share the general text below. There is no default, so a compiler that checks enum
    // switches can point out a fault added later.
    case PlanFault::LineTooFar:
    case PlanFault::GamesOutOfRange:
        break;
    }
    return QStringLiteral("計算できない計画です");
}

QString stretchLine(const StretchSummary& s) {
    // firstGame counts the games before the stretch, while the text counts from one: firstGame 100
    // with 50 games reads 101～150.
    const QString games = QStringLiteral("%1～%2 ゲーム")
                              .arg(groupedNumber(s.firstGame + 1),
                                   groupedNumber(s.firstGame + s.games));
    // A merged stretch is labelled as mixed, and its settings are not read.
    const QString settings =
        s.merged ? QStringLiteral("混合")
                 : QStringLiteral("1/%1・1/%2・%3")
                       .arg(s.settings.jackpotDenominator)
                       .arg(reachSliderValue(s.settings.reachProbability))
                       .arg(groupedDecimal(static_cast<double>(s.settings.spinEfficiency)));
    // A negative count stands for one that is not known; 0 is a real count and is printed.
    const QString jackpots =
        s.jackpots < 0 ? QStringLiteral("—") : groupedNumber(s.jackpots);
    return QStringLiteral("%1　%2　当たり %3 回（期待 %4 回）")
        .arg(games, settings, jackpots, groupedDecimal(s.expectedJackpots, 2));
}

} // namespace

// The rows keep their number and order in every state, so the display does not change shape. A
// missing line or a fault is tested before the law, so a law passed along with a faulty plan is
// not shown.
QVector<StatisticsRow> planRows(const RunPlan& plan, std::optional<PlanFault> fault,
                                const std::optional<SessionLaw>& law) {
    QVector<StatisticsRow> rows{{QStringLiteral("目標に届く確率"), {}},
                                {QStringLiteral("予算を失う確率"), {}},
                                {QStringLiteral("時間内にどちらもない確率"), {}},
                                {QStringLiteral("終わるまでのゲーム数"), {}}};
    const QString dash = QStringLiteral("—");
    if (!plan.hasLine() || fault) {
        for (StatisticsRow& row : rows) {
            row.value = dash;
        }
        // Reaching here with a line means the test above passed because of the fault, so it holds
        // a value. A plan without a line shows dashes alone, even if a fault was given.
        if (plan.hasLine()) {
            rows[0].value = faultText(*fault);
        }
        return rows;
    }
    if (!law) {
        for (StatisticsRow& row : rows) {
            row.value = QStringLiteral("計算中…");
        }
        return rows;
    }
    // A side the player did not set gets a dash, not 0 %, which would read as a computed chance.
    rows[0].value = plan.target ? chance(law->targetChance) : dash;
    rows[1].value = plan.budget ? chance(law->ruinChance) : dash;
    rows[2].value = chance(law->neitherChance);
    rows[3].value = QStringLiteral("平均 %1 ゲーム").arg(groupedDecimal(law->gamesMean));
    return rows;
}

QString stretchLines(const RunStatistics& statistics) {
    const std::vector<StretchSummary> stretches = statistics.expectations().summaries();
    QStringList lines;
    // The sizes are compared before subtracting because they are unsigned and would wrap below
    // zero. With three stretches more than kListedStretches, first is 3: the heading line counts
    // three left out and the list starts at index 3.
    const std::size_t first =
        stretches.size() > kListedStretches ? stretches.size() - kListedStretches : 0;
    if (first > 0) {
        lines << QStringLiteral("ほかに先の %1 区間").arg(first);
    }
    for (std::size_t i = first; i < stretches.size(); ++i) {
        lines << stretchLine(stretches[i]);
    }
    return lines.join(QLatin1Char('\n'));
}

// The open drought counts as soon as it outgrows the recorded ones: 300 recorded and 450 still
// open give 450.
std::int64_t longestDrought(const RunStatistics& statistics) {
    return std::max(statistics.droughts().longest(), statistics.openDrought());
}

QVector<StatisticsRow> statisticsRows(const RunStatistics& statistics,
                                      const MachineSettings& settings, double perHour,
                                      bool paused, DroughtChainCache* cache) {
    const std::int64_t games = statistics.games();
    const ExpectationLedger& ledger = statistics.expectations();
    const ExpectedTotals expected = ledger.totals();
    // Before the first game the expectation is the settings' own.
    const GameExpectation perGame = expectationOf(settings);
    // A ratio of sums, so games that book more balls weigh more. The ledger's totals cover the
    // settings the games were played at, not just the present ones; with no games the present
    // settings stand in and 0 / 0 is avoided.
    const double expectedPayout = games > 0 ? expected.ballsPaid / expected.ballsBooked
                                            : perGame.ballsPaid / perGame.ballsBooked;
    // NAN marks a payout with nothing booked yet; percent() turns it into a dash.
    const double observedPayout = statistics.ballsBooked() > 0
                                      ? static_cast<double>(statistics.ballsPaid()) /
                                            static_cast<double>(statistics.ballsBooked())
                                      : NAN;
    const OddsInterval interval = observedOdds(games, statistics.jackpots());

    const std::int64_t longest = longestDrought(statistics);
    // The outlook gets the expected balls booked, rounded to a whole number, not the run's own
    // count.
    const auto booked = static_cast<std::int64_t>(std::llround(expected.ballsBooked));
    const RunOutlook run = runOutlook(ledger, {statistics.jackpots(), longest, booked}, false, cache);
    const BalanceOutlook& outlook = run.balance;
    // The balance and the drought each have their own exact flag, so one may be marked as
    // approximate while the other is not.
    const QString approximate = outlook.exact ? QString() : QStringLiteral("（近似）");
    const QString droughtApproximate =
        run.longestDrought.exact ? QString() : QStringLiteral("（近似）");

    QVector<StatisticsRow> rows;
    rows.push_back({QStringLiteral("ゲーム数"), groupedNumber(games) + QStringLiteral(" ゲーム")});
    // The odds after 設定 are those of the present settings, even when earlier games were played at
    // others; the expected counts in other rows come from the ledger.
    rows.push_back({QStringLiteral("当たり"),
                    QStringLiteral("%1 回（実測 %2、設定 1/%3）")
                        .arg(groupedNumber(statistics.jackpots()), odds(interval.observed),
                             QString::number(settings.jackpotDenominator))});
    rows.push_back({QStringLiteral("当たりの 95 % 区間"),
                    QStringLiteral("%1～%2").arg(odds(interval.low), odds(interval.high))});
    rows.push_back({QStringLiteral("リーチ"), QStringLiteral("%1 回（期待 %2 回）")
                                                  .arg(groupedNumber(statistics.reaches()),
                                                       groupedDecimal(expected.reaches))});
    rows.push_back(
        {QStringLiteral("出玉率"),
         QStringLiteral("%1（期待 %2）").arg(percent(observedPayout), percent(expectedPayout))});
    rows.push_back({QStringLiteral("収支"), yen(static_cast<double>(statistics.balance()))});
    rows.push_back({QStringLiteral("収支の期待値"), yen(outlook.mean)});
    rows.push_back(
        {QStringLiteral("収支の 95 % の範囲"),
         QStringLiteral("%1～%2 円%3")
             .arg(groupedNumber(outlook.low), groupedNumber(outlook.high), approximate)});
    rows.push_back({QStringLiteral("プラス収支の確率"), chance(outlook.chanceAhead) + approximate});
    // This chance is taken from the jackpot count, so it carries the balance outlook's mark of
    // approximation.
    rows.push_back({QStringLiteral("この収支以上の確率"),
                    chance(run.atLeastTheseJackpots) + approximate});
    rows.push_back({QStringLiteral("最長はまり"),
                    QStringLiteral("%1 ゲーム（現在 %2 ゲーム）")
                        .arg(groupedNumber(longest), groupedNumber(statistics.openDrought()))});
    // Before the first game there is no drought to judge, so the row shows a dash whatever the
    // outlook holds.
    rows.push_back({QStringLiteral("このはまり以上の確率"),
                    games > 0 ? chance(run.longestDrought.chance) + droughtApproximate
                              : QStringLiteral("—")});
    // This row has a third field as well: the list of the latest stretches, one a line.
    const auto stretches = static_cast<qint64>(ledger.stretchCount());
    rows.push_back({QStringLiteral("設定の区間"),
                    QStringLiteral("%1 区間").arg(groupedNumber(stretches)), stretchLines(statistics)});
    // perHour is not read while the run is paused, so an old speed does not stay on show.
    rows.push_back(
        {QStringLiteral("速さ"),
         paused ? QStringLiteral("一時停止中")
                : QStringLiteral("1 時間に %1 ゲーム").arg(groupedNumber(std::llround(perHour)))});
    return rows;
}

} // namespace karamerio
