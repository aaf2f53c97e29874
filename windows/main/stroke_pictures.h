#pragma once

#include <QImage>
#include <QPoint>
#include <QTransform>

#include <array>
#include <cstdint>
#include <vector>

#include "core/drums/drum_rendering.h"

class QPainter;
class QRegion;

namespace karamerio {

// The drum strokes as pictures, each drawn once in each colour it is shown
// in and from then on copied: stroking the wide round-capped pen is most of
// the work of a repaint otherwise. A picture is drawn with the stroke's pen
// on the pixel grid of the device the face is painted on, so a copy gives
// the pixels the pen would give there: the stroke's own in its colour, and
// around it the rest of its rectangle transparent.
class StrokePictures {
public:
    // The stroke's line and its area with the round caps, in the face's
    // pixels.
    static QLine line(Drum drum, int segment);
    static QRect area(Drum drum, int segment);

    // Draws every stroke that reaches into `region` in the colour `display`
    // gives it, in their order (left, middle, right drum, segment by
    // segment), with `painter`: one painting the face, with no
    // transformation of its own.
    void draw(QPainter& painter, const QRegion& region, const DrumDisplay& display);

private:
    struct Picture {
        std::uint32_t colour; // 0x00BBGGRR, as the display holds it
        QImage image;         // in device pixels
        QPoint at;            // where it stands on the device
    };
    const Picture& picture(Drum drum, int segment, std::uint32_t colour);

    // Pictures fit the device they were drawn for: another one (a grab, a
    // screen of another pixel ratio) starts afresh.
    QTransform device_;
    std::array<std::vector<Picture>, kDrumCount * kSegmentCount> pictures_;
};

} // namespace karamerio
