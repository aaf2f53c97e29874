#include "windows/main/face_view.h"

#include <QBitmap>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "windows/common/twips.h"
#include "windows/main/frame_timer.h"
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

QPen strokePen() {
    QPen pen;
    pen.setWidth(kStrokeWidthPx);
    pen.setCapStyle(Qt::RoundCap);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

// The pixels a stroke covers, drawn once as a line at the layout's own scale,
// relative to its strokeRect. The face picture is painted at that scale and
// repeated pixel for pixel at a higher one, and so is this mask: a line
// drawn at twice the scale steps on other rows, and slivers of the eight
// painted under the strokes would show beside it.
const QBitmap& strokeFootprint(Drum drum, int segment) {
    static const auto footprints = [] {
        std::array<std::array<QBitmap, kSegmentCount>, kDrumCount> masks;
        for (int d = 0; d < kDrumCount; ++d) {
            for (int s = 0; s < kSegmentCount; ++s) {
                const QRect rect = FaceView::strokeRect(static_cast<Drum>(d), s);
                QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, false);
                QPen pen = strokePen();
                pen.setColor(Qt::black);
                painter.setPen(pen);
                painter.drawLine(strokeLine(static_cast<Drum>(d), s).translated(-rect.topLeft()));
                painter.end();
                masks[d][s] = QBitmap::fromImage(image.createAlphaMask());
            }
        }
        return masks;
    }();
    return footprints[static_cast<int>(drum)][segment];
}

// What a drum shows, read from its strokes' colours: a digit, the H or F of
// the strip, or "?" between two glyphs.
QString shownGlyph(const DrumDisplay& display, const DrumTables& tables, int drum) {
    for (int position = 0; position < kStripLength; ++position) {
        bool matches = true;
        for (int segment = 0; segment < kSegmentCount && matches; ++segment) {
            const auto colour = tables.glyphTable[segment][position];
            matches = tables.colourTable[colour] == display.lineColour[drum][segment];
        }
        if (!matches) {
            continue;
        }
        if (position == 4) {
            return QStringLiteral("H");
        }
        if (position == 7) {
            return QStringLiteral("F");
        }
        for (int digit = 0; digit <= 9; ++digit) {
            const int red = digitToPosition(digit);
            if (position == red || position == red + 1) {
                return QString::number(digit);
            }
        }
    }
    return QStringLiteral("?");
}

// The area of the strokes of one drum whose bits are set in `strokes` (bit
// k for segment k), kept once made: at a thousand frames a second joining
// overlapping rectangles anew for every repaint is work that shows.
const QRegion& strokesArea(int drum, unsigned strokes) {
    static std::array<std::array<std::optional<QRegion>, 1u << kSegmentCount>, kDrumCount> areas;
    std::optional<QRegion>& area = areas[drum][strokes];
    if (!area) {
        area.emplace();
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if ((strokes & (1u << segment)) != 0) {
                *area += FaceView::strokeRect(static_cast<Drum>(drum), segment);
            }
        }
    }
    return *area;
}

} // namespace

FaceView::FaceView(const DrumDisplay& display, const QPixmap& normalFace,
                   const QPixmap& jackpotFace, QWidget* parent)
    : QWidget(parent), display_(display), normalFace_(normalFace), jackpotFace_(jackpotFace),
      shownColours_(display.lineColour), shownFace_(display.face) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A change that no frame of the timer made (a fresh run) is painted a
    // screen frame later, with whatever else changed meanwhile.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setSingleShot(true);
    repaintTimer_->setInterval(
        std::chrono::duration_cast<std::chrono::milliseconds>(kFallbackScreenPeriod));
    connect(repaintTimer_, &QTimer::timeout, this, &FaceView::flushRepaint);
}

void FaceView::paintAfterFramesOf(const FrameTimer& timer) {
    frameTimer_ = &timer;
    const auto frame = std::chrono::duration_cast<std::chrono::milliseconds>(timer.screenPeriod());
    repaintTimer_->setInterval(std::max<int>(1, static_cast<int>(frame.count())));
    connect(&timer, &FrameTimer::framesPlayed, this, &FaceView::flushRepaint);
}

QRect FaceView::strokeRect(Drum drum, int segment) {
    const QLine line = strokeLine(drum, segment);
    const int margin = kStrokeWidthPx / 2 + 1;
    return QRect(line.p1(), line.p2()).normalized().adjusted(-margin, -margin, margin, margin);
}

void FaceView::paintEvent(QPaintEvent* event) {
    if (!flushing_) {
        forgetWhatIsShownOfPendingChanges();
    }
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
    const bool opaque = !picture.hasAlphaChannel();
    for (const QRect& area : event->region()) {
        if (!(opaque && pictureRect.contains(area))) {
            painter.fillRect(area, palette().window());
        }
        const QRect shown = area & pictureRect;
        if (!shown.isEmpty()) {
            painter.drawPixmap(shown.topLeft(), picture, shown);
        }
    }

    QPen pen = strokePen();
    for (int drum = 0; drum < kDrumCount; ++drum) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            const QRect rect = strokeRect(static_cast<Drum>(drum), segment);
            if (!event->region().intersects(rect)) {
                continue;
            }
            // A bitmap is drawn in the pen's colour where its bits are set.
            pen.setColor(fromBgr(display_.lineColour[drum][segment]));
            painter.setPen(pen);
            painter.drawPixmap(rect.topLeft(), strokeFootprint(static_cast<Drum>(drum), segment));
        }
    }
}

void FaceView::describeStandingDigits(const DrumTables& tables, bool jackpot) {
    QString text = QStringLiteral("左 %1 中 %2 右 %3")
                       .arg(shownGlyph(display_, tables, 0), shownGlyph(display_, tables, 1),
                            shownGlyph(display_, tables, 2));
    if (jackpot) {
        text += QStringLiteral(" 大当たり");
    }
    if (text != accessibleDescription()) {
        setAccessibleDescription(text);
    }
}

static_assert(kDrumCount * kSegmentCount <= 32, "one bit a stroke");

std::uint32_t FaceView::strokeBit(int drum, int segment) {
    return 1u << (drum * kSegmentCount + segment);
}

// The changed strokes are marked one bit each and joined into a region only
// when they are painted: at a thousand frames a second a region union per
// stroke change would cost more than the frames themselves.
void FaceView::segmentChanged(Drum drum, int segment) {
    changedStrokes_ |= strokeBit(static_cast<int>(drum), segment);
    queueRepaint();
}

void FaceView::faceChanged() {
    faceChanged_ = true;
    queueRepaint();
}

// A stroke or face marked as changed is repainted only if it differs from
// what the screen shows: frames that light a stroke and put it out again
// within one wake-up change nothing there.
QRegion FaceView::pendingRepaint() const {
    QRegion region;
    if (faceChanged_ && !(shownFace_ && *shownFace_ == display_.face)) {
        region += faceRect();
    }
    for (int drum = 0; drum < kDrumCount; ++drum) {
        unsigned strokes = 0;
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if ((changedStrokes_ & strokeBit(drum, segment)) != 0 &&
                shownColours_[drum][segment] != display_.lineColour[drum][segment]) {
                strokes |= 1u << segment;
            }
        }
        if (strokes != 0) {
            region += strokesArea(drum, strokes);
        }
    }
    return region;
}

void FaceView::queueRepaint() {
    // The frame timer paints once after the frames of a wake-up.
    const bool playing = frameTimer_ != nullptr && frameTimer_->isPlaying();
    if (!playing && !repaintTimer_->isActive()) {
        repaintTimer_->start();
    }
}

// Painted at once, within the wake-up that played the frames: a deferred
// update would wake the program again a few milliseconds later to paint.
void FaceView::flushRepaint() {
    if (changedStrokes_ != 0 || faceChanged_) {
        const QRegion region = pendingRepaint();
        if (!region.isEmpty()) {
            flushing_ = true;
            repaint(region);
            flushing_ = false;
        }
        shownColours_ = display_.lineColour;
        shownFace_ = display_.face;
        changedStrokes_ = 0;
        faceChanged_ = false;
    }
    repaintTimer_->stop();
}

// A paint of its own (an expose) while changes wait for the flush puts some
// of them on the screen, perhaps only in part: what the screen shows of
// those is no longer known, and the flush repaints them whatever they show
// by then.
void FaceView::forgetWhatIsShownOfPendingChanges() {
    for (int drum = 0; drum < kDrumCount; ++drum) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if ((changedStrokes_ & strokeBit(drum, segment)) != 0) {
                shownColours_[drum][segment] = kUnknownColour;
            }
        }
    }
    if (faceChanged_) {
        shownFace_.reset();
    }
}

} // namespace karamerio
