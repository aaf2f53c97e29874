#pragma once

#include <cstdint>
#include <vector>

#include "app/report/expectation_cache.h"
#include "app/report/figure.h"
#include "core/simulation/simulation.h"

namespace karamerio {

// Draws a report's figures from its request and its runs as they come: the
// one place that names, captions and writes each figure, for every format.
// A new figure or block is added here.
class ReportFigures {
public:
    // `record`: the record of the one run reported, kept whole since it
    // started (--resume); none for runs played at the request's settings.
    ReportFigures(const SimulationRequest& request, const RunStatistics* record)
        : request_(request), expectations_(request.settings, record) {}

    ReportHead head();
    // The next run's, counted for the end.
    RunRecord run(const RunResult& run);
    ReportEnd end();

private:
    std::vector<Figure> runFigures(const RunResult& run, bool ofARun);
    Figure expectedBlock(std::int64_t games, const RunOutlook& outlook, bool ofOneRun);
    Figure stretchesList(const std::vector<StretchSummary>& stretches);
    Figure spreadBlock();

    const SimulationRequest& request_;
    ExpectationCache expectations_;
    int reported_ = 0;
    bool anyPartial_ = false;
    std::vector<std::int64_t> completeBalances_; // of the runs played to their end
};

} // namespace karamerio
