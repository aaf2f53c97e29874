// The real main window on a real X server (run it through run_window_bench.sh,
// which starts Xvfb and a window manager for it).
//
//   bench_window [--duration SECONDS] [--settle SECONDS] [--no-font-substitutions]
//
// It starts the window as the program does (with the font substitutions
// installed first, unless told not to) and measures, one line a figure:
//   - the time from the process's start to the first paint of the face;
//   - at the 1 ms and at the 10 ms interval, each for SECONDS (default 60):
//     the ticks delivered (Timer1's timeout signals) against the requested
//     rate, how late and how bunched they came, the face's repaints, and the
//     process's CPU time as a share of one core;
//   - the peak resident memory of the whole run.
// The figures are printed with the targets next to them; nothing here passes
// or fails, and the exit status is 0 unless the window never painted.

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "windows/main/face_view.h"
#include "windows/common/fonts.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"

namespace {

using namespace karamerio;

double clockSeconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double monotonic() {
    return clockSeconds(CLOCK_MONOTONIC);
}

// When this process started, in seconds since boot: field 22 of
// /proc/self/stat, in clock ticks (10 ms on most kernels).
double processStartSinceBoot() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return std::strtod(field.c_str(), nullptr) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A line of /proc/self/status in kB, such as VmHWM (peak resident set).
long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
        }
    }
    return -1;
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Counts the face's paint events, keeps the time of the first and tells of it
// once the event loop is back.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (paints == 0) {
                firstPaintMonotonic = monotonic();
                firstPaintBoot = clockSeconds(CLOCK_BOOTTIME);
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

// Timer1's ticks as they arrive: how many, and the gaps between them.
struct TickWatch {
    std::int64_t ticks = 0;
    double last = 0.0;
    double longestGap = 0.0;
    std::int64_t lateTicks = 0;    // more than 1.5 intervals after the one before
    std::int64_t bunchedTicks = 0; // under a quarter interval after it: a catch-up
    double interval = 0.001;

    void reset(double seconds) {
        *this = TickWatch{};
        interval = seconds;
    }
    void tick() {
        const double now = monotonic();
        if (ticks > 0) {
            const double gap = now - last;
            longestGap = std::max(longestGap, gap);
            lateTicks += gap > 1.5 * interval ? 1 : 0;
            bunchedTicks += gap < 0.25 * interval ? 1 : 0;
        }
        last = now;
        ++ticks;
    }
};

struct Phase {
    int intervalMs;
    double minimumShare; // of the requested rate
};

} // namespace

int main(int argc, char* argv[]) {
    const double mainMonotonic = monotonic();
    const double mainBoot = clockSeconds(CLOCK_BOOTTIME);
    const double startBoot = processStartSinceBoot();

    double duration = 60.0;
    double settle = 2.0;
    bool substituteFonts = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-font-substitutions") == 0) {
            substituteFonts = false;
        } else if (i + 1 == argc) {
            break;
        } else if (std::strcmp(argv[i], "--duration") == 0) {
            duration = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--settle") == 0) {
            settle = std::strtod(argv[++i], nullptr);
        }
    }
    if (!(duration > 0.0) || !(settle >= 0.0)) {
        std::fprintf(
            stderr, "usage: %s [--duration SECONDS] [--settle SECONDS] [--no-font-substitutions]\n",
            argv[0]);
        return 2;
    }

    // As the program starts its window.
    QApplication app(argc, argv);
    if (substituteFonts) {
        installFontSubstitutions();
    }
    Form1 form1;
    PaintWatch paints;
    form1.face()->installEventFilter(&paints);
    TickWatch ticks;
    QObject::connect(&form1.timer1(), &FrameTimer::timeout, &form1, [&ticks] { ticks.tick(); });
    form1.show();

    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("platform: %s, screen refresh %.1f Hz, timer %s, font substitutions %s\n",
                qPrintable(QGuiApplication::platformName()),
                screen != nullptr ? screen->refreshRate() : 0.0,
                form1.timer1().isDriftFree() ? "timerfd (drift-free)" : "QTimer (precise)",
                substituteFonts ? "installed" : "not installed");
    std::fflush(stdout);

    const Phase phases[] = {{1, 0.98}, {10, 0.995}};
    int phaseIndex = -1;
    double phaseStart = 0.0;
    double phaseCpu = 0.0;
    std::int64_t phasePaints = 0;
    std::int64_t phaseGames = 0;
    bool painted = false;

    QTimer phaseTimer;
    phaseTimer.setSingleShot(true);
    phaseTimer.setTimerType(Qt::PreciseTimer);

    auto startPhase = [&] {
        const Phase& phase = phases[phaseIndex];
        // What confirming the settings dialog does with a new interval.
        form1.machine().settings.speedInterval = static_cast<std::int16_t>(phase.intervalMs);
        form1.timer1().setInterval(phase.intervalMs);
        ticks.reset(phase.intervalMs * 1e-3);
        phaseStart = monotonic();
        phaseCpu = cpuSeconds();
        phasePaints = paints.paints;
        phaseGames = form1.machine().state.totalGames;
        phaseTimer.start(static_cast<int>(std::lround(duration * 1000.0)));
    };

    auto endPhase = [&] {
        const double wall = monotonic() - phaseStart;
        const double cpu = cpuSeconds() - phaseCpu;
        const Phase& phase = phases[phaseIndex];
        const double requested = 1000.0 / phase.intervalMs;
        const double achieved = static_cast<double>(ticks.ticks) / wall;
        const double share = achieved / requested;
        const double cpuShare = cpu / wall;
        const int ms = phase.intervalMs;
        std::printf("ticks_%dms: %lld ticks in %.3f s = %.2f per second of %.0f requested = "
                    "%.2f %% (target >= %.1f %%: %s)\n",
                    ms, static_cast<long long>(ticks.ticks), wall, achieved, requested,
                    100.0 * share, 100.0 * phase.minimumShare,
                    verdict(share >= phase.minimumShare));
        std::printf("gaps_%dms: longest %.2f ms, %lld ticks later than 1.5 intervals, %lld bunched "
                    "(under 0.25 interval: catch-up)\n",
                    ms, ticks.longestGap * 1e3, static_cast<long long>(ticks.lateTicks),
                    static_cast<long long>(ticks.bunchedTicks));
        std::printf("repaints_%dms: %.1f face paints per second, %.2f games per second\n", ms,
                    static_cast<double>(paints.paints - phasePaints) / wall,
                    static_cast<double>(form1.machine().state.totalGames - phaseGames) / wall);
        if (ms == 1) {
            std::printf("cpu_%dms: %.2f %% of one core (target < 15 %%: %s)\n", ms,
                        100.0 * cpuShare, verdict(cpuShare < 0.15));
        } else {
            std::printf("cpu_%dms: %.2f %% of one core\n", ms, 100.0 * cpuShare);
        }
        std::fflush(stdout);
    };

    QObject::connect(&phaseTimer, &QTimer::timeout, &app, [&] {
        if (phaseIndex >= 0) {
            endPhase();
        }
        ++phaseIndex;
        if (phaseIndex < static_cast<int>(std::size(phases))) {
            startPhase();
            return;
        }
        const long peak = statusKilobytes("VmHWM");
        std::printf("peak_rss: %.1f MB (VmHWM %ld kB; now %ld kB) (target < 60 MB: %s)\n",
                    static_cast<double>(peak) / 1024.0, peak, statusKilobytes("VmRSS"),
                    verdict(static_cast<double>(peak) / 1024.0 < 60.0));
        const auto* history = form1.findChild<QListWidget*>(QStringLiteral("List1"));
        std::printf("machine: %lld games, %lld jackpots, %d history lines\n",
                    static_cast<long long>(form1.machine().state.totalGames),
                    static_cast<long long>(form1.machine().state.jackpotCount),
                    history != nullptr ? history->count() : -1);
        std::fflush(stdout);
        app.quit();
    });

    // The first paint: report it, let the window settle, then the phases.
    paints.onFirstPaint = [&] {
        painted = true;
        const double fromStart = paints.firstPaintBoot - startBoot;
        const double fromMain = paints.firstPaintMonotonic - mainMonotonic;
        std::printf("first_paint: %.1f ms from process start (%.1f ms from main; the start time "
                    "is known to %.0f ms) (target < 300 ms: %s)\n",
                    fromStart * 1e3, fromMain * 1e3,
                    1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK)), verdict(fromStart < 0.3));
        std::printf("startup: %.1f ms from process start to main\n", (mainBoot - startBoot) * 1e3);
        std::fflush(stdout);
        phaseTimer.start(static_cast<int>(std::lround(settle * 1000.0)));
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
