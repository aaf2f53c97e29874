#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/settings/machine_settings.h"
#include "core/simulation/simulation.h"
#include "core/statistics/expectations.h"
#include "core/statistics/run_outlook.h"

namespace karamerio {

class RunStatistics;

// What the exact laws of the jackpot count and the droughts say about a run
// after its games, and the stretches of settings it was played at.
struct ExpectedFigures {
    RunOutlook outlook;
    std::vector<StretchSummary> stretches;
};

// The expected figures of each run of a report, the same as the data
// window's. A run kept whole (--resume) was played at the stretches of its
// record; the others at the request's settings, whose figures that depend
// only on the games are computed once for each number of games the runs
// played.
class ExpectationCache {
public:
    ExpectationCache(const MachineSettings& settings, const RunStatistics* record)
        : settings_(settings), record_(record) {}
    ExpectedFigures of(const RunResult& run);

private:
    ExpectedFigures ofRecord(const RunResult& run) const;
    OddsHistory oddsOf(std::int64_t games) const;

    MachineSettings settings_;
    const RunStatistics* record_;
    std::map<std::int64_t, RunOutlook> known_;
};

} // namespace karamerio
