#include "windows/main/face_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

#include "windows/main/frame_timer.h"

namespace karamerio {

namespace {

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
                *area += StrokePictures::area(static_cast<Drum>(drum), segment);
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
    repaintTimer_->setInterval(16);
    connect(repaintTimer_, &QTimer::timeout, this, &FaceView::flushRepaint);
}

void FaceView::paintAfterFramesOf(const FrameTimer& timer) {
    frameTimer_ = &timer;
    const auto frame = std::chrono::duration_cast<std::chrono::milliseconds>(timer.screenPeriod());
    repaintTimer_->setInterval(std::max<int>(1, static_cast<int>(frame.count())));
    connect(&timer, &FrameTimer::framesPlayed, this, &FaceView::flushRepaint);
}

QRect FaceView::strokeRect(Drum drum, int segment) {
    return StrokePictures::area(drum, segment);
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

    strokes_.draw(painter, event->region(), display_);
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
