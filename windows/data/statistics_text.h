#pragma once

#include <QStringList>

namespace karamerio {

class RunStatistics;
struct MachineSettings;

// The statistics of a run as lines of text, the same for the eye and for a
// screen reader: games, jackpots and the observed odds with a 95 % interval
// beside the set odds, reaches against their expectation, the payout rate
// observed and expected, the balance against its expectation, the longest
// and the open drought, and the pace. `gamesPerHour` is negative while the
// pace is unknown; `paused` says the machine stands still.
inline constexpr int kStatisticsLineCount = 7;
QStringList statisticsLines(const RunStatistics& statistics, const MachineSettings& settings,
                            double gamesPerHour, bool paused);

} // namespace karamerio
