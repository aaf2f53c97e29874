#pragma once

#include <QImage>

namespace karamerio::artwork {

inline constexpr int kIconSize = 32;

// The window icon, as an RGB32 image holding only the sixteen icon colours.
QImage drawIcon();

// The icon redrawn for the sizes a panel or a menu asks for and that no
// whole multiple of 32 gives: 16, 22 and 24 pixels (48 is the 24 doubled).
inline constexpr int kSmallIconSizes[] = {16, 22, 24};
QImage drawSmallIcon(int size);

} // namespace karamerio::artwork
