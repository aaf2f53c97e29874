#include "windows/data/window_placement.h"

#include <algorithm>
#include <array>

namespace karamerio {

namespace {

enum class Side { Right, Below, Left };

QRect spaceOn(Side side, const QRect& main, const QRect& available) {
    switch (side) {
    case Side::Right:
        return QRect(QPoint(main.right() + 1, available.top()), available.bottomRight());
    case Side::Below:
        return QRect(QPoint(available.left(), main.bottom() + 1), available.bottomRight());
    case Side::Left:
        return QRect(available.topLeft(), QPoint(main.left() - 1, available.bottom()));
    }
    return {};
}

int clampedStart(int wantedStart, int length, int spaceStart, int spaceLength) {
    return std::clamp(wantedStart, spaceStart, spaceStart + std::max(0, spaceLength - length));
}

// A window of `size` in `space`, level with the main window's top (or its
// left edge, below it) as far as the space allows, close to the main window.
QRect placedIn(Side side, const QRect& space, const QRect& main, const QSize& size) {
    const int y = clampedStart(main.top(), size.height(), space.top(), space.height());
    switch (side) {
    case Side::Right:
        return QRect(QPoint(space.left(), y), size);
    case Side::Below:
        return QRect(QPoint(clampedStart(main.left(), size.width(), space.left(), space.width()),
                            space.top()),
                     size);
    case Side::Left:
        return QRect(QPoint(space.right() + 1 - size.width(), y), size);
    }
    return {};
}

} // namespace

QRect placeBeside(const QRect& main, const QRect& available, const QSize& wanted,
                  const QSize& least) {
    constexpr std::array kSides{Side::Right, Side::Below, Side::Left};
    for (const Side side : kSides) {
        const QRect space = spaceOn(side, main, available);
        if (space.width() >= wanted.width() && space.height() >= wanted.height()) {
            return placedIn(side, space, main, wanted);
        }
    }
    // Shrunk into the first side that holds the least size.
    for (const Side side : kSides) {
        const QRect space = spaceOn(side, main, available);
        const QSize size = wanted.boundedTo(space.size());
        if (size.width() >= least.width() && size.height() >= least.height()) {
            return placedIn(side, space, main, size);
        }
    }
    // No side has room: the available area, against its edge farther from
    // the main window's middle.
    const QSize size = wanted.boundedTo(available.size());
    const bool mainOnRight =
        main.center().x() - available.left() >= available.right() - main.center().x();
    const int x = mainOnRight ? available.left() : available.right() + 1 - size.width();
    const bool mainAbove =
        main.center().y() - available.top() < available.bottom() - main.center().y();
    const int y = mainAbove ? available.bottom() + 1 - size.height() : available.top();
    return QRect(QPoint(x, y), size);
}

} // namespace karamerio
