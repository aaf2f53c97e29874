#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace karamerio {

// The windows are laid out in twips, 15 to a device-independent pixel; Qt's
// high-DPI scaling takes the pixels on to the screen. Every conversion drops
// the remainder, as the layout's whole-pixel positions expect.
inline constexpr int kTwipsPerPixel = 15;

constexpr int pixelsFromTwips(int twips) {
    return twips / kTwipsPerPixel;
}

constexpr QPoint pointFromTwips(int x, int y) {
    return {pixelsFromTwips(x), pixelsFromTwips(y)};
}

constexpr QSize sizeFromTwips(int width, int height) {
    return {pixelsFromTwips(width), pixelsFromTwips(height)};
}

constexpr QRect rectFromTwips(int left, int top, int width, int height) {
    return {pointFromTwips(left, top), sizeFromTwips(width, height)};
}

} // namespace karamerio
