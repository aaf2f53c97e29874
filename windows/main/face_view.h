#pragma once

#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

#include "core/drums/drum_rendering.h"

class QTimer;

namespace karamerio {

class FrameTimer;

// The machine's face: the background picture, unscaled at the top-left of
// the client area with light grey around it, and the 21 drum strokes over it.
// It paints from the machine's drum display and holds no state of the
// machine's own; it is told of every change (the drums' surface) and repaints
// what changed, once a wake-up of the timer that plays the frames.
class FaceView : public QWidget, public DrumSurface {
    Q_OBJECT
public:
    FaceView(const DrumDisplay& display, const QPixmap& normalFace, const QPixmap& jackpotFace,
             QWidget* parent);

    // The timer whose frames change the face: what they changed is painted
    // once after the frames of each of its wake-ups.
    void paintAfterFramesOf(const FrameTimer& timer);

    // The area a stroke covers, with its round caps, in pixels.
    static QRect strokeRect(Drum drum, int segment);
    // The area of the face picture.
    QRect faceRect() const {
        return QRect(QPoint(0, 0), normalFace_.deviceIndependentSize().toSize());
    }
    // The area waiting to be repainted: strokes and faces changed since the
    // last repaint went out.
    QRegion pendingRepaint() const;

    // Tells a screen reader what the drums stand on, as its description
    // ("左 7 中 7 右 7 大当たり"): said once the drums have stopped, not on
    // every frame of their spin. `jackpot` adds the jackpot.
    void describeStandingDigits(const DrumTables& tables, bool jackpot);

    // DrumSurface
    void segmentChanged(Drum drum, int segment) override;
    void faceChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static std::uint32_t strokeBit(int drum, int segment);
    void queueRepaint();
    void flushRepaint();
    void forgetWhatIsShownOfPendingChanges();

    const DrumDisplay& display_;
    const QPixmap& normalFace_;
    const QPixmap& jackpotFace_;
    const FrameTimer* frameTimer_ = nullptr;

    // Strokes change colour on every frame; the screen is repainted once a
    // wake-up of the frame timer (at most at its refresh rate), with
    // everything that changed meanwhile: one bit a stroke (drum x 7 +
    // segment), and the face.
    std::uint32_t changedStrokes_ = 0;
    bool faceChanged_ = false;
    QTimer* repaintTimer_ = nullptr;
    bool flushing_ = false;
    // What the screen shows, as the last repaint left it; a colour no
    // stroke has where that is not known.
    static constexpr std::uint32_t kUnknownColour = 0xFF000000;
    decltype(DrumDisplay::lineColour) shownColours_;
    std::optional<Face> shownFace_;
};

} // namespace karamerio
