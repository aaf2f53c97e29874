#include "windows/main/face_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "windows/common/twips.h"
#include "windows/main/stroke_geometry.h"

namespace karamerio {

namespace {

QLine strokeLine(Drum drum, int segment) {
    const StrokeEnds& ends = kStrokeTwips[static_cast<int>(drum)][segment];
    return QLine(pointFromTwips(ends.x1, ends.y1), pointFromTwips(ends.x2, ends.y2));
}

// 0x00BBGGRR, as the machine's colour table holds them.
QColor fromBgr(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

FaceView::FaceView(const DrumDisplay& display, const QPixmap& normalFace,
                   const QPixmap& jackpotFace, QWidget* parent)
    : QWidget(parent), display_(display), normalFace_(normalFace), jackpotFace_(jackpotFace) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FaceView::strokeRect(Drum drum, int segment) {
    const QLine line = strokeLine(drum, segment);
    const int margin = kStrokeWidthPx / 2 + 1;
    return QRect(line.p1(), line.p2()).normalized().adjusted(-margin, -margin, margin, margin);
}

void FaceView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pixel art is scaled by repeating pixels, never smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Only the changed areas are filled and copied, one small rectangle at a
    // time: the picture drawn whole, or a fill of the bounding rectangle
    // clipped to a region of many strips, is work Qt spreads over a thread
    // pool, and the main thread then sleeps on the pool once a repaint.
    const QPixmap& picture = display_.face == Face::Jackpot ? jackpotFace_ : normalFace_;
    const QRect pictureRect(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    for (const QRect& area : event->region()) {
        painter.fillRect(area, palette().window());
        const QRect shown = area & pictureRect;
        if (!shown.isEmpty()) {
            painter.drawPixmap(shown.topLeft(), picture, shown);
        }
    }

    QPen pen;
    pen.setWidth(kStrokeWidthPx);
    pen.setCapStyle(Qt::RoundCap);
    pen.setStyle(Qt::SolidLine);
    for (int drum = 0; drum < kDrumCount; ++drum) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if (!event->region().intersects(strokeRect(static_cast<Drum>(drum), segment))) {
                continue;
            }
            pen.setColor(fromBgr(display_.lineColour[drum][segment]));
            painter.setPen(pen);
            painter.drawLine(strokeLine(static_cast<Drum>(drum), segment));
        }
    }
}

} // namespace karamerio
