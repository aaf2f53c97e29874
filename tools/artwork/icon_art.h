#pragma once

#include <QImage>

namespace karamerio::artwork {

inline constexpr int kIconSize = 32;

// The window icon, as an RGB32 image holding only the sixteen icon colours.
QImage drawIcon();

} // namespace karamerio::artwork
