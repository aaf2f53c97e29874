// The memory that opening and closing the windows of the menu leaves behind:
// the settings dialog (設定), the message dialog (ﾍﾙﾌﾟ) and the data window
// (ﾃﾞｰﾀ), each opened from its menu command on the real main window, shown
// until the window system has exposed it, and closed with its close box, as
// a user would.
//
//   bench_dialogs [--openings N] [--warm-up N]
//
// For each of the three it opens and closes the window N times (default
// 4000) after a warm-up of a few openings (default 20, which fills what is
// filled once), and prints what the N openings added: the heap in use
// (malloc's own count of its allocated bytes, arena and mapped blocks) and
// the resident size, in all and per opening. The machine is paused
// throughout, so that only the windows allocate. Run it on a real X server
// (tests/with_x11.sh) or offscreen; nothing here passes or fails.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "proc_stats.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "app/display_connection.h"
#include "windows/main/form1.h"

namespace {

using namespace karamerio;
using namespace karamerio::bench;

double heapInUseMB() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double residentMB() {
    return static_cast<double>(ownStatusKiB("VmRSS")) / 1024.0;
}

bool exposed(QWidget* window) {
    return window != nullptr && window->isVisible() && window->windowHandle() != nullptr &&
           window->windowHandle()->isExposed();
}

// Opens a window with `open` and closes it once it is exposed, `count` times
// in a row, then calls `done`. Each opening waits for the last closing: a
// dialog runs its own event loop, in which the same driver goes on.
class Opener final : public QObject {
public:
    Opener(std::function<void()> open, std::function<QWidget*()> openWindow)
        : open_(std::move(open)), openWindow_(std::move(openWindow)) {
        driver_.setInterval(0);
        connect(&driver_, &QTimer::timeout, this, [this] { step(); });
    }

    void run(int count, std::function<void()> done) {
        remaining_ = count;
        done_ = std::move(done);
        waiting_ = false;
        driver_.start();
    }

private:
    void step() {
        QWidget* window = openWindow_();
        if (waiting_) {
            if (exposed(window)) {
                window->close();
                waiting_ = false;
                --remaining_;
            }
            return;
        }
        if (window != nullptr && window->isVisible()) {
            return; // still closing
        }
        if (remaining_ == 0) {
            driver_.stop();
            done_();
            return;
        }
        waiting_ = true;
        open_();
    }

    std::function<void()> open_;
    std::function<QWidget*()> openWindow_;
    std::function<void()> done_;
    QTimer driver_;
    int remaining_ = 0;
    bool waiting_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    int openings = 4000;
    int warmUp = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--openings") == 0) {
            openings = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--warm-up") == 0) {
            warmUp = std::atoi(argv[++i]);
        }
    }
    if (openings < 1 || warmUp < 0) {
        std::fprintf(stderr, "usage: %s [--openings N] [--warm-up N]\n", argv[0]);
        return 2;
    }

    prepareDisplayConnection();
    QApplication app(argc, argv);
    installFontSubstitutions();
    Form1 form1;
    form1.togglePause();
    form1.show();

    struct Case {
        const char* name;
        const char* action;
        std::function<QWidget*()> openWindow;
    };
    const Case cases[] = {
        {"settings dialog (設定)", "menu_env", [] { return QApplication::activeModalWidget(); }},
        {"message dialog (ﾍﾙﾌﾟ)", "menu_hlp", [] { return QApplication::activeModalWidget(); }},
        {"data window (ﾃﾞｰﾀ)", "menu_dat", [&form1]() -> QWidget* { return form1.dataWindow(); }},
    };

    std::printf("platform: %s, %d openings of each after %d to warm up\n",
                qPrintable(QGuiApplication::platformName()), openings, warmUp);
    std::fflush(stdout);

    std::size_t next = 0;
    std::unique_ptr<Opener> opener;
    std::function<void()> runCase = [&] {
        if (next == std::size(cases)) {
            app.quit();
            return;
        }
        const Case& c = cases[next++];
        QAction* action = form1.findChild<QAction*>(QLatin1String(c.action));
        opener = std::make_unique<Opener>([action] { action->trigger(); }, c.openWindow);
        opener->run(warmUp, [&, name = c.name] {
            const double heap0 = heapInUseMB();
            const double rss0 = residentMB();
            const double wall0 = monotonicSeconds();
            opener->run(openings, [&, name, heap0, rss0, wall0] {
                const double heap = heapInUseMB() - heap0;
                const double rss = residentMB() - rss0;
                std::printf("%s: %d openings add %.2f MB of heap (%.0f bytes an opening), "
                            "%.2f MB resident; %.1f ms an opening\n",
                            name, openings, heap, heap * 1024.0 * 1024.0 / openings, rss,
                            (monotonicSeconds() - wall0) * 1e3 / openings);
                std::fflush(stdout);
                QTimer::singleShot(0, &app, runCase);
            });
        });
    };
    QTimer::singleShot(0, &app, runCase);
    return app.exec();
}
