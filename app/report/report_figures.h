#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/report/expectation_cache.h"
#include "app/report/figure.h"
#include "core/simulation/simulation.h"
#include "core/statistics/session_plan.h"

namespace karamerio {

// Draws a report's figures from its request and its runs as they come: the
// one place that names, captions and writes each figure, for every format.
// A new figure or block is added here.
//
// Where the runs stood before the games reported: a kept run gone on with
// stands where it was kept, having played `gamesBefore` of the request's
// games; the chances of its lines are those from there. Its `record`, kept
// whole since it started, gives the stretches of settings its expectations
// are drawn from.
struct ReportStart {
    RunStanding standing;
    std::int64_t gamesBefore = 0;
    const RunStatistics* record = nullptr;
};

class ReportFigures {
public:
    // Without `start`, the runs start from the machine's start-up state.
    explicit ReportFigures(const SimulationRequest& request,
                           const std::optional<ReportStart>& start = std::nullopt);

    // Stops the law's computation once `stop` is set (a stop signal): the
    // report then goes without the chances.
    void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }

    ReportHead head();
    // The settings in a few characters ("1/240 1/5 18.5"), naming a section
    // of settings played side by side.
    std::string settingsName() const;
    // The next run's, counted for the end.
    RunRecord run(const RunResult& run);
    ReportEnd end();

private:
    std::vector<Figure> settingsFigures() const;
    std::vector<Figure> runFigures(const RunResult& run, bool ofARun);
    Figure expectedBlock(std::int64_t games, const RunOutlook& outlook, bool ofOneRun);
    Figure stretchesList(const std::vector<StretchSummary>& stretches);
    Figure spreadBlock();
    // The lines' figures: a run's ending, the law's chances, the endings'
    // spread over the runs (only with a budget or a target).
    Figure endedFigure(const RunResult& run) const;
    std::vector<Figure> sessionFigures();
    Figure endingsBlock() const;
    Figure playerBlock() const;

    const SimulationRequest& request_;
    ReportStart start_;
    ExpectationCache expectations_;
    std::optional<std::optional<SessionLaw>> law_; // computed once, when first asked
    const std::atomic<bool>* stop_ = nullptr;
    std::vector<SessionEnd> completeEndings_; // of the runs played to their end
    std::vector<std::int64_t> completeGames_; //   and the games each played
    int reported_ = 0;
    bool anyPartial_ = false;
    std::vector<std::int64_t> completeBalances_; // of the runs played to their end
};

} // namespace karamerio
