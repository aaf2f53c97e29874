// What one line of the jackpot history costs in memory: appends lines to the
// window's history list and compares the resident size before and after.
//
//   history_line_cost [LINES] [--each]     (default 100000; QT_QPA_PLATFORM=offscreen)
//
// --each prints the resident size after every line, with the events of the
// line handled: it shows one-time steps such as the list's scroll bar
// appearing when the lines no longer fit.

#include <QApplication>
#include <QListWidget>

#include <cstdio>
#include <string>

#include "core/machine/game_composition.h"
#include "tests/support/resident_size.h"
#include "windows/common/fonts.h"
#include "windows/main/form1.h"

using karamerio::testing::residentKiB;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::stol(argv[1]) : 100000;
    const bool each = argc > 2 && std::string(argv[2]) == "--each";
    karamerio::installFontSubstitutions();
    karamerio::Form1 form;
    form.show();
    QApplication::processEvents();
    auto* list = form.findChild<QListWidget*>(QStringLiteral("List1"));
    const long before = residentKiB();
    for (long i = 1; i <= lines; ++i) {
        const std::string line = karamerio::historyLine(i, {i % 10, 1 + i % 997, 0, 0});
        list->addItem(QString::fromStdString(line));
        if (each) {
            QApplication::processEvents();
            std::printf("line %ld: resident %ld KiB\n", i, residentKiB());
        }
    }
    QApplication::processEvents();
    const long after = residentKiB();
    std::printf("%ld lines: resident %ld KiB -> %ld KiB, %.0f bytes a line\n", lines, before, after,
                1024.0 * static_cast<double>(after - before) / static_cast<double>(lines));
    return 0;
}
