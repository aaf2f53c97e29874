#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "core/statistics/session_plan.h"

namespace karamerio {

// Computes the law of a session (sessionLaw) on a worker thread of its own,
// so that neither a tick nor a repaint waits for it: the latest standing and
// plan asked for win, an older computation is stopped, and a result that is
// not the latest request's is never given out.
class SessionOutlook : public QObject {
    Q_OBJECT
public:
    explicit SessionOutlook(QObject* parent = nullptr);
    ~SessionOutlook() override;

    // Asks for the law of this session; nothing new when it is the one asked
    // for last. Until its result comes, law() is empty, except when only the
    // balls held moved (the run played on under the same plan and settings):
    // the previous answer is shown until then.
    void request(const RunStanding& standing, const SessionPlan& plan);
    // The law of the latest request, once computed.
    const std::optional<SessionLaw>& law() const { return law_; }

Q_SIGNALS:
    // law() now holds the latest request's result.
    void ready();

private:
    struct Job {
        RunStanding standing;
        SessionPlan plan;
        std::uint64_t generation = 0;
    };
    void work(std::stop_token quit);
    void deliver(std::uint64_t generation, const SessionLaw& law);

    std::optional<Job> asked_; // the latest request, read on this thread only
    std::optional<SessionLaw> law_;
    std::uint64_t generation_ = 0;

    std::mutex mutex_; // guards pending_ and running_
    std::condition_variable_any wake_;
    std::optional<Job> pending_;
    std::stop_source running_;
    std::jthread worker_; // last: it stops and joins before the rest goes
};

} // namespace karamerio
