#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace karamerio {

// The machine's motor: a periodic timer with an interval in milliseconds that
// can be enabled, disabled and re-timed.
//
// It keeps a drift-free schedule: on Linux a timerfd with a periodic interval
// counts expirations against absolute deadlines, so a late wake-up does not
// push every later tick back (a re-armed QTimer loses that time on every
// tick, and at 1 ms delivers well under a thousand ticks a second). Elsewhere
// a precise QTimer stands in. Each delivered tick is one timeout() signal;
// a wake-up that finds a few expirations due delivers them one after another,
// never nested, and a long stall (a suspended machine) is not made up beyond
// kMaxCatchUp ticks.
class FrameTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCatchUp = 32;

    explicit FrameTimer(QObject* parent = nullptr);
    ~FrameTimer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    // True where the timerfd schedule is in use.
    bool isDriftFree() const { return fd_ >= 0; }

Q_SIGNALS:
    void timeout();

private:
    void arm();
    void onReadable();

    bool enabled_ = false;
    int interval_ = 1;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
    bool delivering_ = false;
};

} // namespace karamerio
