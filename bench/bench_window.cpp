// The real main window on a real X server (run it through run_window_bench.sh,
// which starts Xvfb and a window manager for it and drives every setting).
//
//   bench_window [--interval MS] [--duration SECONDS] [--settle SECONDS]
//                [--minimised] [--xserver PID] [--no-font-substitutions]
//
// It starts the window as the program does (with the font substitutions
// installed first, unless told not to), sets the interval as the settings
// dialog does (default 1 ms), minimises the window if asked, lets it settle,
// and then measures for SECONDS (default 20), from one wake-up of Timer1 to
// another:
//   - the frames played against the frames the schedule made due meanwhile
//     (on the schedule's own clock), and per second;
//   - the CPU time of the process and of the X server (PID) as shares of one
//     core;
//   - the main thread's wake-ups per second (voluntary context switches);
//   - the face's repaints and Timer1's wake-ups per second.
// It also prints the time to the first paint and the peak resident memory.
// The last line, "result: ...", is what run_window_bench.sh collects. Nothing
// here passes or fails; the exit status is 0 unless the window never painted.

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/display_connection.h"
#include "proc_stats.h"
#include "windows/common/fonts.h"
#include "windows/main/face_view.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"
#include "windows/main/history_model.h"

namespace {

using namespace karamerio;
using namespace karamerio::bench;

double bootSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Counts the face's paint events and tells of the first once the event loop
// is back.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (paints == 0) {
                firstPaintMonotonic = monotonicSeconds();
                firstPaintBoot = bootSeconds();
                QTimer::singleShot(0, this, [this] { onFirstPaint(); });
            }
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    std::int64_t paints = 0;
    double firstPaintMonotonic = 0.0;
    double firstPaintBoot = 0.0;
    std::function<void()> onFirstPaint;
};

// Everything counted at one end of the measurement.
struct Mark {
    double wall = 0.0;
    double cpu = 0.0;
    double xserverCpu = 0.0;
    long wakeUps = 0;
    std::int64_t paints = 0;
    std::int64_t frames = 0;
    std::int64_t timerWakeUps = 0;
    std::int64_t due = 0;    // frames the current schedule has made due by now
    std::int64_t played = 0; // and played: all that were due at the wake-up
    Nanoseconds scheduleStart{0};
};

} // namespace

int main(int argc, char* argv[]) {
    const double mainMonotonic = monotonicSeconds();
    const double mainBoot = bootSeconds();
    const double startBoot = processStartSinceBoot();

    int intervalMs = 1;
    double duration = 20.0;
    double settle = 2.0;
    bool minimise = false;
    long xserver = 0;
    bool substituteFonts = true;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--no-font-substitutions") == 0) {
            substituteFonts = false;
        } else if (std::strcmp(argv[i], "--minimised") == 0) {
            minimise = true;
        } else if (std::strcmp(argv[i], "--interval") == 0 && hasValue) {
            intervalMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--duration") == 0 && hasValue) {
            duration = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--settle") == 0 && hasValue) {
            settle = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--xserver") == 0 && hasValue) {
            xserver = std::atol(argv[++i]);
        }
    }
    if (!(duration > 0.0) || !(settle >= 0.0) || intervalMs < 1) {
        std::fprintf(stderr,
                     "usage: %s [--interval MS] [--duration SECONDS] [--settle SECONDS] "
                     "[--minimised] [--xserver PID] [--no-font-substitutions]\n",
                     argv[0]);
        return 2;
    }

    // As the program starts its window.
    prepareDisplayConnection();
    QApplication app(argc, argv);
    if (substituteFonts) {
        installFontSubstitutions();
    }
    Form1 form1;
    FrameTimer& timer = form1.timer1();
    PaintWatch paints;
    form1.face()->installEventFilter(&paints);
    std::int64_t frames = 0;
    std::int64_t timerWakeUps = 0;
    QObject::connect(&timer, &FrameTimer::timeout, &form1, [&frames] { ++frames; });
    form1.show();

    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("platform: %s, screen refresh %.1f Hz, timer %s, font substitutions %s\n",
                qPrintable(QGuiApplication::platformName()),
                screen != nullptr ? screen->refreshRate() : 0.0,
                timer.isDriftFree() ? "timerfd" : "QTimer (precise)",
                substituteFonts ? "installed" : "not installed");
    std::fflush(stdout);

    auto mark = [&] {
        Mark m;
        m.wall = monotonicSeconds();
        m.cpu = ownCpuSeconds();
        m.xserverCpu = xserver > 0 ? processCpuSeconds(xserver) : 0.0;
        m.wakeUps = mainThreadWakeUps();
        m.paints = paints.paints;
        m.frames = frames;
        m.timerWakeUps = timerWakeUps;
        const PlaybackSchedule& s = timer.schedule();
        m.scheduleStart = s.start;
        m.due = (FrameTimer::now() - s.start) / s.interval;
        m.played = s.played;
        return m;
    };

    // The measurement runs from one wake-up of Timer1 to another, so that
    // the frames played and the frames due are counted at the same moments.
    enum class Stage { Starting, Settling, WaitingForStart, Measuring, WaitingForEnd, Done };
    Stage stage = Stage::Starting;
    Mark begin;
    QTimer stageTimer;
    stageTimer.setSingleShot(true);
    QObject::connect(&stageTimer, &QTimer::timeout, &app, [&] {
        stage = stage == Stage::Settling ? Stage::WaitingForStart : Stage::WaitingForEnd;
    });

    auto report = [&](const Mark& end) {
        const double wall = end.wall - begin.wall;
        const std::int64_t played = end.frames - begin.frames;
        // A stall of over a second starts a new schedule; then the frames of
        // the time between the two are not owed.
        const bool sameSchedule = end.scheduleStart == begin.scheduleStart;
        const std::int64_t due =
            sameSchedule ? end.due - begin.played
                         : static_cast<std::int64_t>(std::floor(wall * 1000.0 / intervalMs));
        const double share = due > 0 ? static_cast<double>(played) / static_cast<double>(due) : 0;
        const double cpu = (end.cpu - begin.cpu) / wall;
        const double xcpu = (end.xserverCpu - begin.xserverCpu) / wall;
        const double wakeUps = static_cast<double>(end.wakeUps - begin.wakeUps) / wall;
        const double repaints = static_cast<double>(end.paints - begin.paints) / wall;
        const double timerRate = static_cast<double>(end.timerWakeUps - begin.timerWakeUps) / wall;
        std::printf("frames: %lld played of %lld due in %.3f s = %.3f %% (%.2f per second)%s\n",
                    static_cast<long long>(played), static_cast<long long>(due), wall,
                    100.0 * share, static_cast<double>(played) / wall,
                    sameSchedule ? "" : ", the schedule restarted after a long stall");
        std::printf("cpu: %.2f %% of one core; X server %.2f %%\n", 100.0 * cpu, 100.0 * xcpu);
        std::printf("wakeups: %.1f a second of the main thread; Timer1 woke %.1f times a second; "
                    "%.1f face repaints a second\n",
                    wakeUps, timerRate, repaints);
        const long peak = ownStatusKiB("VmHWM");
        std::printf("peak_rss: %.1f MB; machine: %lld games, %lld jackpots, %d history lines\n",
                    static_cast<double>(peak) / 1024.0,
                    static_cast<long long>(form1.machine().state.totalGames),
                    static_cast<long long>(form1.machine().state.jackpotCount),
                    form1.history().rowCount());
        std::printf("result: program=window interval=%d minimised=%d frames_per_s=%.3f "
                    "schedule_pct=%.4f lost=%lld cpu_pct=%.3f xserver_pct=%.3f wakeups_per_s=%.2f "
                    "repaints_per_s=%.2f\n",
                    intervalMs, form1.isMinimized() ? 1 : 0, static_cast<double>(played) / wall,
                    100.0 * share, static_cast<long long>(due - played), 100.0 * cpu, 100.0 * xcpu,
                    wakeUps, repaints);
        std::fflush(stdout);
    };

    // Connected after the window's own slot: it runs once the wake-up's
    // frames are played and painted.
    QObject::connect(&timer, &FrameTimer::framesPlayed, &app, [&] {
        ++timerWakeUps;
        if (stage == Stage::WaitingForStart) {
            begin = mark();
            stage = Stage::Measuring;
            stageTimer.start(static_cast<int>(std::lround(duration * 1000.0)));
        } else if (stage == Stage::WaitingForEnd) {
            stage = Stage::Done;
            report(mark());
            app.quit();
        }
    });

    bool painted = false;
    paints.onFirstPaint = [&] {
        painted = true;
        std::printf("first_paint: %.1f ms from process start (%.1f ms from main; the start time "
                    "is known to %.0f ms); %.1f ms from process start to main\n",
                    (paints.firstPaintBoot - startBoot) * 1e3,
                    (paints.firstPaintMonotonic - mainMonotonic) * 1e3,
                    1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK)),
                    (mainBoot - startBoot) * 1e3);
        std::fflush(stdout);
        // What confirming the settings dialog does with a new interval.
        form1.machine().settings.speedInterval = static_cast<std::int16_t>(intervalMs);
        form1.run().applySettings();
        if (minimise) {
            form1.showMinimized();
        }
        stage = Stage::Settling;
        stageTimer.start(static_cast<int>(std::lround(settle * 1000.0)));
    };
    QTimer::singleShot(30000, &app, [&] {
        if (!painted) {
            std::printf("first_paint: none within 30 s\n");
            app.exit(1);
        }
    });

    const int status = app.exec();
    return painted ? status : 1;
}
