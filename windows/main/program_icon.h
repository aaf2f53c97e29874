#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <array>

namespace karamerio {

// The sizes a desktop asks an icon theme for, and the drawing each is made
// from. Pixel art is never smoothed: a size is a drawing as drawn, or a
// whole multiple of one in which every pixel became a square block. The
// drawings are the 32 x 32 icon and its redrawings at 16, 22 and 24 pixels,
// for the sizes no multiple of 32 gives.
struct IconSize {
    int size;
    const char* drawing; // a file of windows/main/resources
    int factor;          // size / the drawing's size
};

inline constexpr std::array<IconSize, 8> kIconSizes = {{
    {16, "icon_16.png", 1},
    {22, "icon_22.png", 1},
    {24, "icon_24.png", 1},
    {32, "icon.png", 1},
    {48, "icon_24.png", 2},
    {64, "icon.png", 2},
    {128, "icon.png", 4},
    {256, "icon.png", 8},
}};

// Every pixel of `image` as a factor x factor block of its exact colour.
QImage repeatPixels(const QImage& image, int factor);

// The icon at `size`, from the drawing in `resources` (a folder, or ":" for
// the program's own resources); a null image for a size not listed above.
QImage iconAtSize(const QString& resources, int size);

// The window's icon, offering every size above, so that a window system
// that asks for a size is given the crisp one rather than a smoothed one.
QIcon programIcon();

} // namespace karamerio
