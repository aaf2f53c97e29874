#include "windows/data/statistics_text.h"

#include <cmath>

#include "core/machine/money.h"
#include "core/statistics/run_statistics.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

namespace {

using chart::groupedDecimal;
using chart::groupedNumber;

QString odds(double x) {
    return std::isfinite(x) ? QStringLiteral("1/") + groupedDecimal(x) : QStringLiteral("1/—");
}

QString percent(double share) {
    return std::isfinite(share) ? groupedDecimal(100 * share) + QStringLiteral(" %")
                                : QStringLiteral("—");
}

} // namespace

QStringList statisticsLines(const RunStatistics& statistics, const MachineSettings& settings,
                            double gamesPerHour, bool paused) {
    const std::int64_t games = statistics.games();
    const ExpectedTotals expected = statistics.expectations().totals();
    // Before the first game the expectation is the settings' own.
    const GameExpectation perGame = expectationOf(settings);
    const double expectedPayout = games > 0 ? expected.ballsPaid / expected.ballsBooked
                                            : perGame.ballsPaid / perGame.ballsBooked;
    const double observedPayout = statistics.ballsBooked() > 0
                                      ? static_cast<double>(statistics.ballsPaid()) /
                                            static_cast<double>(statistics.ballsBooked())
                                      : NAN;
    const OddsInterval interval = observedOdds(games, statistics.jackpots());
    const double expectedBalance = kBalancePerBall * (expected.ballsPaid - expected.ballsBooked);
    const double spread = 2 * kBalancePerJackpot * std::sqrt(expected.jackpotVariance);

    QStringList lines;
    lines << QStringLiteral("ゲーム数: %1").arg(groupedNumber(games));
    lines << QStringLiteral("当たり: %1 回、実測 %2（95 % 区間 %3～%4）、設定 1/%5")
                 .arg(groupedNumber(statistics.jackpots()), odds(interval.observed),
                      odds(interval.low), odds(interval.high),
                      QString::number(settings.jackpotDenominator));
    lines << QStringLiteral("リーチ: %1 回、期待 %2 回")
                 .arg(groupedNumber(statistics.reaches()), groupedDecimal(expected.reaches));
    lines << QStringLiteral("出玉率: 実測 %1、期待 %2")
                 .arg(percent(observedPayout), percent(expectedPayout));
    lines << QStringLiteral("収支: %1、期待 %2 ± %3")
                 .arg(groupedNumber(statistics.balance()),
                      groupedNumber(static_cast<qint64>(std::llround(expectedBalance))),
                      groupedNumber(static_cast<qint64>(std::llround(spread))));
    const std::int64_t longest =
        std::max(statistics.droughts().longest(), statistics.openDrought());
    lines << QStringLiteral("最長はまり: %1 ゲーム（現在 %2 ゲーム）")
                 .arg(groupedNumber(longest), groupedNumber(statistics.openDrought()));
    lines << (paused ? QStringLiteral("速さ: 一時停止中")
              : gamesPerHour < 0
                  ? QStringLiteral("速さ: 測定中")
                  : QStringLiteral("速さ: 1 時間に %1 ゲーム")
                        .arg(groupedNumber(static_cast<qint64>(std::llround(gamesPerHour)))));
    return lines;
}

} // namespace karamerio
