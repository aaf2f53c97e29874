#pragma once

#include <QRect>
#include <QSize>

namespace karamerio {

// Where a window goes beside the main window: to its right, else below it,
// else to its left, wherever its outer frame (`wanted`) fits whole inside
// the screen's available area. Where no side has room for all of it, it is
// shrunk (to no less than `least`) into the first side that holds it; where
// no side has room even for that, it takes what the available area gives,
// covering as little of the main window as it can. The result is always
// inside `available`. All rectangles are outer frames.
QRect placeBeside(const QRect& main, const QRect& available, const QSize& wanted,
                  const QSize& least);

} // namespace karamerio
