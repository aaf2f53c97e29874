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
    // steady_clock is CLOCK_MONOTONIC here, so its times arm the timerfd as
    // they are.
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (::read(fd_, &expirations, sizeof expirations) == sizeof expirations) {
                onWakeUp();
            } // else nothing due: disarmed or re-armed since the wake-up
        });
        return;
    }
#endif
    fallback_ = new QTimer(this);
    fallback_->setSingleShot(true);
    fallback_->setTimerType(Qt::PreciseTimer);
    connect(fallback_, &QTimer::timeout, this, &FrameTimer::onWakeUp);
}

FrameTimer::~FrameTimer() {
#ifdef Q_OS_LINUX
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
    }
#endif
}

Nanoseconds FrameTimer::now() {
    return std::chrono::duration_cast<Nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void FrameTimer::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    restart();
}

void FrameTimer::setInterval(int milliseconds) {
    interval_ = std::max(1, milliseconds);
    if (enabled_) {
        restart(); // a new interval starts a new schedule from now
    }
}

void FrameTimer::setScreenPeriod(Nanoseconds period) {
    screenPeriod_ = std::max(Nanoseconds(1), period);
    arm();
}

void FrameTimer::setMinimised(bool minimised) {
    if (minimised_ == minimised) {
        return;
    }
    minimised_ = minimised;
    // The same schedule at the new pace. The wake-up already planned still
    // comes when the window is minimised: its size check gives the window its
    // short caption within a screen frame, as the user expects.
    if (!minimised) {
        arm();
    }
}

void FrameTimer::restart() {
    ++generation_;
    schedule_ = {now(), std::chrono::milliseconds(interval_), 0};
    arm();
}

void FrameTimer::arm() {
    if (delivering_) {
        return; // armed once the wake-up's frames are delivered
    }
    const Nanoseconds next = plannedWakeUp(schedule_, screenPeriod_, minimised_);
    if (fallback_ != nullptr) {
        if (enabled_) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now());
            fallback_->start(static_cast<int>(std::max<std::int64_t>(0, wait.count())));
        } else {
            fallback_->stop();
        }
        return;
    }
#ifdef Q_OS_LINUX
    itimerspec wakeUp{}; // a zero value disarms
    if (enabled_) {
        wakeUp.it_value.tv_sec = static_cast<time_t>(next.count() / 1'000'000'000);
        wakeUp.it_value.tv_nsec = static_cast<long>(next.count() % 1'000'000'000);
    }
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &wakeUp, nullptr);
    notifier_->setEnabled(enabled_);
#endif
}

void FrameTimer::onWakeUp() {
    if (delivering_ || !enabled_) {
        return; // a frame that runs the event loop must not start another
    }
    const WakeUp wake = wakeUpAt(schedule_, now(), screenPeriod_, minimised_);
    schedule_ = wake.schedule;
    const unsigned generation = generation_;
    delivering_ = true;
    int delivered = 0;
    // A slot of timeout() may disable or re-time the timer (menu commands
    // come between wake-ups, never inside a frame); the rest of the old
    // schedule's frames are dropped then.
    for (std::int64_t i = 0; i < wake.frames && enabled_ && generation == generation_; ++i) {
        Q_EMIT timeout();
        ++delivered;
    }
    delivering_ = false;
    if (delivered > 0) {
        Q_EMIT framesPlayed();
    }
    arm();
}

} // namespace karamerio
