#include "windows/main/frame_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace karamerio {

FrameTimer::FrameTimer(QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, &FrameTimer::onReadable);
        return;
    }
#endif
    fallback_ = new QTimer(this);
    fallback_->setTimerType(Qt::PreciseTimer);
    connect(fallback_, &QTimer::timeout, this, &FrameTimer::timeout);
}

FrameTimer::~FrameTimer() {
#ifdef Q_OS_LINUX
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
    }
#endif
}

void FrameTimer::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    arm();
}

void FrameTimer::setInterval(int milliseconds) {
    interval_ = std::max(1, milliseconds);
    if (enabled_) {
        arm(); // a new interval starts a new schedule from now
    }
}

void FrameTimer::arm() {
    if (fallback_ != nullptr) {
        fallback_->setInterval(interval_);
        if (enabled_) {
            fallback_->start();
        } else {
            fallback_->stop();
        }
        return;
    }
#ifdef Q_OS_LINUX
    itimerspec schedule{};
    if (enabled_) {
        const long ns = static_cast<long>(interval_) * 1000000L;
        schedule.it_interval.tv_sec = ns / 1000000000L;
        schedule.it_interval.tv_nsec = ns % 1000000000L;
        schedule.it_value = schedule.it_interval;
    }
    ::timerfd_settime(fd_, 0, &schedule, nullptr); // a zero value disarms
    notifier_->setEnabled(enabled_);
#endif
}

void FrameTimer::onReadable() {
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) {
        return; // nothing due (disarmed or re-armed since the wake-up)
    }
    if (delivering_) {
        return; // a tick that runs the event loop must not start another
    }
    delivering_ = true;
    const std::uint64_t due = std::min<std::uint64_t>(expirations, kMaxCatchUp);
    // A tick may disable the timer (a menu command); what is left is dropped.
    for (std::uint64_t i = 0; i < due && enabled_; ++i) {
        Q_EMIT timeout();
    }
    delivering_ = false;
#endif
}

} // namespace karamerio
