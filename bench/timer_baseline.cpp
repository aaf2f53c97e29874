// The baseline the window's playback is measured against: the least a Qt 6
// program can do to run something every interval, one precise QTimer and no
// window.
//
//   timer_baseline [--interval MS] [--duration SECONDS] [--settle SECONDS]
//                  [--xserver PID]
//
// It counts the timer's timeouts for SECONDS (default 20) after SECONDS of
// settling (default 2) and prints the same figures as bench_window: timeouts
// against the intervals that passed, CPU of the process (and of the X server
// PID, which it does not use), wake-ups of the main thread. The last line,
// "result: ...", is what run_window_bench.sh collects.

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "proc_stats.h"

using namespace karamerio::bench;

int main(int argc, char* argv[]) {
    int intervalMs = 1;
    double duration = 20.0;
    double settle = 2.0;
    long xserver = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--interval") == 0) {
            intervalMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--duration") == 0) {
            duration = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--settle") == 0) {
            settle = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--xserver") == 0) {
            xserver = std::atol(argv[++i]);
        }
    }
    QCoreApplication app(argc, argv);
    std::int64_t timeouts = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &app, [&timeouts] { ++timeouts; });
    timer.start();

    double wall0 = 0, cpu0 = 0, x0 = 0;
    long wake0 = 0;
    std::int64_t timeouts0 = 0;
    QTimer::singleShot(static_cast<int>(std::lround(settle * 1000.0)), &app, [&] {
        wall0 = monotonicSeconds();
        cpu0 = ownCpuSeconds();
        x0 = xserver > 0 ? processCpuSeconds(xserver) : 0.0;
        wake0 = mainThreadWakeUps();
        timeouts0 = timeouts;
        QTimer::singleShot(static_cast<int>(std::lround(duration * 1000.0)), &app, [&] {
            const double wall = monotonicSeconds() - wall0;
            const double cpu = (ownCpuSeconds() - cpu0) / wall;
            const double xcpu = xserver > 0 ? (processCpuSeconds(xserver) - x0) / wall : 0.0;
            const double wakeUps = static_cast<double>(mainThreadWakeUps() - wake0) / wall;
            const std::int64_t played = timeouts - timeouts0;
            const auto due = static_cast<std::int64_t>(std::floor(wall * 1000.0 / intervalMs));
            const double share = static_cast<double>(played) / static_cast<double>(due);
            std::printf("frames: %lld timeouts of %lld intervals in %.3f s = %.3f %% (%.2f per "
                        "second)\n",
                        static_cast<long long>(played), static_cast<long long>(due), wall,
                        100.0 * share, static_cast<double>(played) / wall);
            std::printf("cpu: %.2f %% of one core; X server %.2f %%\n", 100.0 * cpu, 100.0 * xcpu);
            std::printf("wakeups: %.1f a second of the main thread\n", wakeUps);
            std::printf("result: program=baseline interval=%d minimised=0 frames_per_s=%.3f "
                        "schedule_pct=%.4f lost=%lld cpu_pct=%.3f xserver_pct=%.3f "
                        "wakeups_per_s=%.2f repaints_per_s=0\n",
                        intervalMs, static_cast<double>(played) / wall, 100.0 * share,
                        static_cast<long long>(due - played), 100.0 * cpu, 100.0 * xcpu, wakeUps);
            std::fflush(stdout);
            app.quit();
        });
    });
    return app.exec();
}
