#pragma once

#include <QImage>
#include <QRect>

namespace karamerio::artwork {

// The face pictures are 257 x 144 px; the machine draws its 21 strokes over
// them. The jackpot face differs from the normal one only inside the display.
inline constexpr int kFaceWidth = 257;
inline constexpr int kFaceHeight = 144;
inline constexpr QRect kDisplayArea{QPoint(38, 35), QPoint(221, 121)};

// Both return RGB32 images holding only the twelve face colours.
QImage drawNormalFace();
QImage drawJackpotFace();

} // namespace karamerio::artwork
