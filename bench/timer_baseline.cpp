// The baselines the window's playback is measured against:
//   - the least a Qt 6 program can do to run something every interval, one
//     precise QTimer and no window;
//   - with --painter, the least a Qt 6 program can do to show a change every
//     frame of the screen: a widget of the machine face's size that repaints
//     one stroke-sized rectangle (a colour, then the other) on a precise
//     QTimer at the screen's refresh rate, over the same X connection as
//     the program (no shared memory). The interval is then the screen's.
//
//   timer_baseline [--interval MS] [--painter] [--duration SECONDS]
//                  [--settle SECONDS] [--xserver PID]
//
// It counts the timer's timeouts for SECONDS (default 20) after SECONDS of
// settling (default 2) and prints the same figures as bench_window: timeouts
// against the intervals that passed, CPU of the process and of the X server
// PID, wake-ups of the main thread, and the painter's repaints. The last
// line, "result: ...", is what run_window_bench.sh collects.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "proc_stats.h"

using namespace karamerio::bench;

namespace {

// The machine face's size, and a rectangle the size of one stroke's area
// (a bar of the left drum with its round caps).
constexpr QSize kFaceSize(562, 145);
constexpr QRect kStrokeArea(71, 61, 20, 10);

class Painter final : public QWidget {
public:
    Painter() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kFaceSize);
    }
    void flip() {
        lit_ = !lit_;
        repaint(kStrokeArea);
    }
    std::int64_t paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter painter(this);
        for (const QRect& area : event->region()) {
            painter.fillRect(area, QColor(192, 192, 192));
        }
        painter.fillRect(kStrokeArea, lit_ ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }

private:
    bool lit_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    int intervalMs = 1;
    bool painter = false;
    double duration = 20.0;
    double settle = 2.0;
    long xserver = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--painter") == 0) {
            painter = true;
        } else if (i + 1 == argc) {
            break;
        } else if (std::strcmp(argv[i], "--interval") == 0) {
            intervalMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--duration") == 0) {
            duration = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--settle") == 0) {
            settle = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--xserver") == 0) {
            xserver = std::atol(argv[++i]);
        }
    }
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<Painter> widget;
    if (painter) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1")); // as the program talks to X
        application = std::make_unique<QApplication>(argc, argv);
        widget = std::make_unique<Painter>();
        widget->show();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal rate =
            screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
        intervalMs = static_cast<int>(std::lround(1000.0 / rate));
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    std::int64_t timeouts = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &app, [&timeouts, &widget] {
        ++timeouts;
        if (widget) {
            widget->flip();
        }
    });
    timer.start();

    double wall0 = 0, cpu0 = 0, x0 = 0;
    long wake0 = 0;
    std::int64_t timeouts0 = 0;
    std::int64_t paints0 = 0;
    QTimer::singleShot(static_cast<int>(std::lround(settle * 1000.0)), &app, [&] {
        wall0 = monotonicSeconds();
        cpu0 = ownCpuSeconds();
        x0 = xserver > 0 ? processCpuSeconds(xserver) : 0.0;
        wake0 = mainThreadWakeUps();
        timeouts0 = timeouts;
        paints0 = widget ? widget->paints : 0;
        QTimer::singleShot(static_cast<int>(std::lround(duration * 1000.0)), &app, [&] {
            const double wall = monotonicSeconds() - wall0;
            const double cpu = (ownCpuSeconds() - cpu0) / wall;
            const double xcpu = xserver > 0 ? (processCpuSeconds(xserver) - x0) / wall : 0.0;
            const double wakeUps = static_cast<double>(mainThreadWakeUps() - wake0) / wall;
            const std::int64_t played = timeouts - timeouts0;
            const double repaints =
                static_cast<double>((widget ? widget->paints : 0) - paints0) / wall;
            const auto due = static_cast<std::int64_t>(std::floor(wall * 1000.0 / intervalMs));
            const double share = static_cast<double>(played) / static_cast<double>(due);
            std::printf("frames: %lld timeouts of %lld intervals in %.3f s = %.3f %% (%.2f per "
                        "second)\n",
                        static_cast<long long>(played), static_cast<long long>(due), wall,
                        100.0 * share, static_cast<double>(played) / wall);
            std::printf("cpu: %.2f %% of one core; X server %.2f %%\n", 100.0 * cpu, 100.0 * xcpu);
            std::printf("wakeups: %.1f a second of the main thread; %.1f repaints a second\n",
                        wakeUps, repaints);
            std::printf("result: program=%s interval=%d minimised=0 frames_per_s=%.3f "
                        "schedule_pct=%.4f lost=%lld cpu_pct=%.3f xserver_pct=%.3f "
                        "wakeups_per_s=%.2f repaints_per_s=%.2f\n",
                        painter ? "painter" : "baseline", intervalMs,
                        static_cast<double>(played) / wall, 100.0 * share,
                        static_cast<long long>(due - played), 100.0 * cpu, 100.0 * xcpu, wakeUps,
                        repaints);
            std::fflush(stdout);
            app.quit();
        });
    });
    return app.exec();
}
