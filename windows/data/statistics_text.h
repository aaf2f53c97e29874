#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

#include "core/statistics/player_figures.h" // the machine's pace, gamesPerHour
#include "core/statistics/run_plan.h"

namespace karamerio {

class RunStatistics;

// One line of the statistics: a label and its value, shown in two columns
// and read by a screen reader as "label: value".
struct StatisticsRow {
    QString label;
    QString value;
    QString spoken() const { return label + QStringLiteral(": ") + value; }
};

// The statistics of a run: games; jackpots and the observed odds with a
// 95 % interval beside the set odds; reaches against their expectation; the
// payout rate observed and expected; the balance, its expectation and
// central 95 % range from the exact law, the chance of being ahead after as
// many games and of doing at least this well; the longest drought and the
// chance of one at least that long in as many games; and the pace.
// `gamesPerHour` is the machine's pace; `paused` says it stands still.
QVector<StatisticsRow> statisticsRows(const RunStatistics& statistics,
                                      const MachineSettings& settings, double gamesPerHour,
                                      bool paused);

// What a plan foresees from where the run stands: the chance of reaching
// 目標 first, of losing 予算 first, of neither within the time left, and the
// games expected until one of them happens. Dashes without a line; the
// fault where the plan has one; pending until `law` is computed.
QVector<StatisticsRow> planRows(const RunPlan& plan, std::optional<PlanFault> fault,
                                const std::optional<SessionLaw>& law);

// The run's longest drought, the one still open counted: what the
// statistics and the drought chart's summary both name.
std::int64_t longestDrought(const RunStatistics& statistics);

} // namespace karamerio
