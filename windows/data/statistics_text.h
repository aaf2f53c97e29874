#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

#include "core/statistics/player_figures.h" // the machine's pace, gamesPerHour
#include "core/statistics/run_plan.h"

namespace karamerio {

class DroughtChainCache;
class RunStatistics;

// One line of the statistics: a label and its value, shown in two columns
// and read by a screen reader as "label: value".
struct StatisticsRow {
    QString label;
    QString value;
    // What the value stands for in full, where one line cannot hold it: the
    // value's tooltip and its description to a screen reader.
    QString detail = {};
    QString spoken() const { return label + QStringLiteral(": ") + value; }
};

// The statistics of a run: games; jackpots and the observed odds with a
// 95 % interval beside the set odds; reaches against their expectation; the
// payout rate observed and expected; the balance, its expectation and
// central 95 % range from the exact law, the chance of being ahead after as
// many games and of doing at least this well; the longest drought and the
// chance of one at least that long in as many games; the stretches of
// settings played, each in the detail; and the pace.
// `gamesPerHour` is the machine's pace; `paused` says it stands still;
// `cache`, where given, keeps the drought chance's chain between refreshes.
QVector<StatisticsRow> statisticsRows(const RunStatistics& statistics,
                                      const MachineSettings& settings, double gamesPerHour,
                                      bool paused, DroughtChainCache* cache = nullptr);

// What a plan foresees from where the run stands: the chance of reaching
// 目標 first, of losing 予算 first, of neither within the time left, and the
// games expected until one of them happens. Dashes without a line; the
// fault where the plan has one; pending until `law` is computed.
QVector<StatisticsRow> planRows(const RunPlan& plan, std::optional<PlanFault> fault,
                                const std::optional<SessionLaw>& law);

// The run's longest drought, the one still open counted: what the
// statistics and the drought chart's summary both name.
std::int64_t longestDrought(const RunStatistics& statistics);

// The stretches of settings a run was played at, a line each, the latest
// last: its games, its settings and its jackpots against their expectation.
// A run of very many shows its latest `kListedStretches`, saying how many
// came before.
inline constexpr int kListedStretches = 30;
QString stretchLines(const RunStatistics& statistics);

} // namespace karamerio
