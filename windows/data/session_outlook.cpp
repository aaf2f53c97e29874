#include "windows/data/session_outlook.h"

#include <QMetaObject>

namespace karamerio {

namespace {

// The same plan at the same settings, the run only played on: the answer
// for the standing a few games back stays shown until the new one comes, so
// that the rows do not flash 計算中… at every refresh while the machine plays.
bool samePlan(const RunStanding& a, const SessionPlan& p, const RunStanding& b,
              const SessionPlan& q) {
    return a.settings.jackpotDenominator == b.settings.jackpotDenominator &&
           a.settings.spinEfficiency == b.settings.spinEfficiency && p.budget == q.budget &&
           p.target == q.target && p.games == q.games;
}

bool sameSession(const RunStanding& a, const SessionPlan& p, const RunStanding& b,
                 const SessionPlan& q) {
    // The law reads only the odds and the balls a game books.
    return a.ballsHeld == b.ballsHeld && samePlan(a, p, b, q);
}

} // namespace

SessionOutlook::SessionOutlook(QObject* parent)
    : QObject(parent), worker_([this](std::stop_token quit) { work(quit); }) {}

SessionOutlook::~SessionOutlook() {
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
        running_.request_stop();
    }
    worker_.request_stop(); // wakes the wait; the jthread joins
}

void SessionOutlook::request(const RunStanding& standing, const SessionPlan& plan) {
    if (asked_ && sameSession(asked_->standing, asked_->plan, standing, plan)) {
        return;
    }
    if (!asked_ || !samePlan(asked_->standing, asked_->plan, standing, plan)) {
        law_.reset();
    }
    asked_ = Job{standing, plan, ++generation_};
    {
        const std::lock_guard lock(mutex_);
        pending_ = asked_;
        running_.request_stop(); // its result would be stale
    }
    wake_.notify_one();
}

void SessionOutlook::work(std::stop_token quit) {
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!wake_.wait(lock, quit, [this] { return pending_.has_value(); })) {
            return;
        }
        const Job job = *pending_;
        pending_.reset();
        running_ = std::stop_source();
        const std::stop_token stop = running_.get_token();
        lock.unlock();
        const std::optional<SessionLaw> law = sessionLaw(job.standing, job.plan, stop);
        if (law) {
            // Queued to this object: dropped with it if it is gone by then.
            QMetaObject::invokeMethod(
                this, [this, generation = job.generation, law = *law] { deliver(generation, law); },
                Qt::QueuedConnection);
        }
    }
}

void SessionOutlook::deliver(std::uint64_t generation, const SessionLaw& law) {
    if (generation != generation_) {
        return; // a later request is on its way
    }
    law_ = law;
    Q_EMIT ready();
}

} // namespace karamerio
