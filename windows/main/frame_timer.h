#pragma once

#include <QObject>

#include "core/machine/playback_schedule.h"

class QSocketNotifier;
class QTimer;

namespace karamerio {

// The machine's motor: plays frames on the schedule of core/machine/
// playback_schedule.h, with an interval in milliseconds that can be enabled,
// disabled and re-timed. Enabling and re-timing start a new schedule from
// now.
//
// It sleeps until the schedule's next wake-up, then delivers every frame due
// by then as one timeout() signal each, one after another and never nested,
// and then framesPlayed() once: the moment to paint what the last frame
// shows. On Linux the sleep is a timerfd set to the absolute time of the
// wake-up, so a late wake-up does not push later frames back; elsewhere a
// precise single-shot QTimer stands in.
class FrameTimer : public QObject {
    Q_OBJECT
public:
    explicit FrameTimer(QObject* parent = nullptr);
    ~FrameTimer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    // True where the timerfd is in use.
    bool isDriftFree() const { return fd_ >= 0; }

    // The screen's frame period: frames due more often are gathered into one
    // wake-up a screen frame.
    void setScreenPeriod(Nanoseconds period);
    Nanoseconds screenPeriod() const { return screenPeriod_; }
    // While the window is minimised nothing is drawn: four wake-ups a second.
    void setMinimised(bool minimised);
    // True while a wake-up delivers its frames.
    bool isPlaying() const { return delivering_; }

    // The current schedule (frames played in it so far) and its clock.
    const PlaybackSchedule& schedule() const { return schedule_; }
    static Nanoseconds now();

Q_SIGNALS:
    void timeout();      // one frame
    void framesPlayed(); // after the frames of a wake-up

private:
    void restart();
    void arm();
    void onWakeUp();

    bool enabled_ = false;
    bool minimised_ = false;
    int interval_ = 1;
    Nanoseconds screenPeriod_ = kFallbackScreenPeriod;
    PlaybackSchedule schedule_;
    // Counts new schedules, so that a frame that re-times the timer ends the
    // delivery of the old schedule's frames.
    unsigned generation_ = 0;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
    bool delivering_ = false;
};

} // namespace karamerio
