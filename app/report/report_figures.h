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
    explicit ReportFigures(const SimulationRequest& request)
        : request_(request), expectations_(request.settings) {}

    ReportHead head();
    // The next run's, counted for the end.
    RunRecord run(const RunResult& run);
    ReportEnd end();

private:
    std::vector<Figure> runFigures(const RunResult& run);
    Figure expectedBlock(std::int64_t games);
    Figure spreadBlock();

    const SimulationRequest& request_;
    ExpectationCache expectations_;
    int reported_ = 0;
    bool anyPartial_ = false;
    std::vector<std::int64_t> completeBalances_; // of the runs played to their end
};

} // namespace karamerio
