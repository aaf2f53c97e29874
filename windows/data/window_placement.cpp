#include "windows/data/window_placement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace karamerio {

namespace {

enum class Side { Right, Below, Left, Above };
constexpr std::array kSides{Side::Right, Side::Below, Side::Left, Side::Above};

QRect spaceOn(Side side, const QRect& beside, const QRect& available) {
    switch (side) {
    case Side::Right:
        return QRect(QPoint(beside.right() + 1, available.top()), available.bottomRight());
    case Side::Below:
        return QRect(QPoint(available.left(), beside.bottom() + 1), available.bottomRight());
    case Side::Left:
        return QRect(available.topLeft(), QPoint(beside.left() - 1, available.bottom()));
    case Side::Above:
        return QRect(available.topLeft(), QPoint(available.right(), beside.top() - 1));
    }
    return {};
}

int clampedStart(int wantedStart, int length, int spaceStart, int spaceLength) {
    return std::clamp(wantedStart, spaceStart, spaceStart + std::max(0, spaceLength - length));
}

// A window of `size` in `space`, level with the main window's top (or its
// left edge, below or above it) as far as the space allows, close to the
// main window.
QRect placedIn(Side side, const QRect& space, const QRect& main, const QSize& size) {
    const int y = clampedStart(main.top(), size.height(), space.top(), space.height());
    const int x = clampedStart(main.left(), size.width(), space.left(), space.width());
    switch (side) {
    case Side::Right:
        return QRect(QPoint(space.left(), y), size);
    case Side::Below:
        return QRect(QPoint(x, space.top()), size);
    case Side::Left:
        return QRect(QPoint(space.right() + 1 - size.width(), y), size);
    case Side::Above:
        return QRect(QPoint(x, space.bottom() + 1 - size.height()), size);
    }
    return {};
}

bool holds(const QSize& space, const QSize& size) {
    return space.width() >= size.width() && space.height() >= size.height();
}

// The first side of `beside` whose space holds `size` whole.
std::optional<QRect> firstHolding(const QRect& beside, const QRect& main, const QRect& available,
                                  const QSize& size) {
    for (const Side side : kSides) {
        const QRect space = spaceOn(side, beside, available);
        if (holds(space.size(), size)) {
            return placedIn(side, space, main, size);
        }
    }
    return std::nullopt;
}

// The side of `main` or `keep` that holds the most of `sizes.wanted`, no
// less than `sizes.least`; the first such side on a tie.
std::optional<QRect> roomiest(const QRect& main, const QRect& keep, const QRect& available,
                              const FrameSizes& sizes) {
    std::optional<QRect> best;
    for (const QRect& beside : {main, keep}) {
        for (const Side side : kSides) {
            const QRect space = spaceOn(side, beside, available);
            const QSize size = sizes.wanted.boundedTo(space.size());
            const long long area = static_cast<long long>(size.width()) * size.height();
            if (holds(size, sizes.least) &&
                (!best || area > static_cast<long long>(best->width()) * best->height())) {
                best = placedIn(side, space, main, size);
            }
        }
    }
    return best;
}

} // namespace

Placement placeBeside(const QRect& main, const QRect& keep, const QRect& available,
                      const FrameSizes& stacked, const FrameSizes& compact) {
    if (const auto whole = firstHolding(main, main, available, stacked.wanted)) {
        return {*whole, false};
    }
    // Shrunk into the first side that holds the least size.
    for (const Side side : kSides) {
        const QRect space = spaceOn(side, main, available);
        const QSize size = stacked.wanted.boundedTo(space.size());
        if (holds(size, stacked.least)) {
            return {placedIn(side, space, main, size), false};
        }
    }
    if (const auto beside = firstHolding(main, main, available, compact.wanted)) {
        return {*beside, true};
    }
    if (const auto overHistory = firstHolding(keep, main, available, compact.wanted)) {
        return {*overHistory, true};
    }
    if (const auto best = roomiest(main, keep, available, compact)) {
        return {*best, true};
    }
    // No side has room: the available area, against its edge farther from
    // the main window's middle.
    const QSize size = compact.wanted.boundedTo(available.size());
    const bool mainOnRight =
        main.center().x() - available.left() >= available.right() - main.center().x();
    const int x = mainOnRight ? available.left() : available.right() + 1 - size.width();
    const bool mainAbove =
        main.center().y() - available.top() < available.bottom() - main.center().y();
    const int y = mainAbove ? available.bottom() + 1 - size.height() : available.top();
    return {QRect(QPoint(x, y), size), true};
}

} // namespace karamerio
