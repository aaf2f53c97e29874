// What the jackpot history costs as it grows: the memory of a line, and the
// time to append one line with the events it causes (the list's layout and
// repaint), with the history already 0, 10^5 and 10^6 lines long.
//
//   history_line_cost [LENGTHS...] [--appends N] [--each LINES]
//                                        (QT_QPA_PLATFORM=offscreen)
//
// LENGTHS default to 0 100000 1000000; N (default 1000) appends are timed at
// each length, each followed by the event loop handling what it caused.
// --each LINES appends LINES lines to an empty history and prints the
// resident size after each: it shows one-time steps such as the list's scroll
// bar appearing when the lines no longer fit.

#include <QApplication>
#include <QListView>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/resident_size.h"
#include "windows/common/fonts.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"
#include "windows/main/history_model.h"

namespace {

using namespace karamerio;
using Clock = std::chrono::steady_clock;
using karamerio::testing::residentKiB;

HistoryEntry entry(long i) {
    return {1 + i % 997, static_cast<std::int8_t>(i % 10)};
}

// A shown window whose machine stands still, so that only the history moves.
struct StillWindow {
    StillWindow() {
        form.timer1().setEnabled(false);
        form.show();
        QApplication::processEvents();
    }
    Form1 form;
};

void measureAt(long length, int appends) {
    StillWindow w;
    HistoryModel& history = w.form.history();
    const long before = residentKiB();
    // The event loop runs between lines, as in the program (a line every few
    // seconds at the most); here every thousand lines. Without it the events
    // each line posts would pile up and count as the lines' memory.
    for (long i = 0; i < length; ++i) {
        history.append(entry(i));
        if (i % 1000 == 999) {
            QApplication::processEvents();
        }
    }
    QApplication::processEvents();
    const long filled = residentKiB();
    // One untimed append first: the scroll bar appears with the 12th line.
    history.append(entry(length));
    QApplication::processEvents();
    const auto start = Clock::now();
    for (int i = 0; i < appends; ++i) {
        history.append(entry(length + 1 + i));
        QApplication::processEvents();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double perLine =
        length > 0 ? 1024.0 * static_cast<double>(filled - before) / static_cast<double>(length)
                   : 0.0;
    std::printf("history_%ld: %ld lines add %.1f MB (%.1f bytes a line); appending one line "
                "with its events: %.4f ms (mean of %d)\n",
                length, length, static_cast<double>(filled - before) / 1024.0, perLine,
                ms / appends, appends);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<long> lengths;
    int appends = 1000;
    long each = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--appends") == 0 && i + 1 < argc) {
            appends = std::stoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--each") == 0 && i + 1 < argc) {
            each = std::stol(argv[++i]);
        } else {
            lengths.push_back(std::stol(argv[i]));
        }
    }
    if (lengths.empty()) {
        lengths = {0, 100000, 1000000};
    }
    installFontSubstitutions();
    if (each > 0) {
        StillWindow w;
        for (long i = 0; i < each; ++i) {
            w.form.history().append(entry(i));
            QApplication::processEvents();
            std::printf("line %ld: resident %ld KiB\n", i + 1, residentKiB());
        }
        return 0;
    }
    for (const long length : lengths) {
        measureAt(length, appends);
    }
    return 0;
}
