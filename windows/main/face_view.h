#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "core/drums/drum_rendering.h"

namespace karamerio {

// The machine's face: the background picture, unscaled at the top-left of
// the client area with light grey around it, and the 21 drum strokes over it.
// It paints from the machine's drum display and holds no state of its own.
class FaceView : public QWidget {
    Q_OBJECT
public:
    FaceView(const DrumDisplay& display, const QPixmap& normalFace, const QPixmap& jackpotFace,
             QWidget* parent);

    // The area a stroke covers, with its round caps, in pixels.
    static QRect strokeRect(Drum drum, int segment);
    // The area of the face picture.
    QRect faceRect() const {
        return QRect(QPoint(0, 0), normalFace_.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DrumDisplay& display_;
    const QPixmap& normalFace_;
    const QPixmap& jackpotFace_;
};

} // namespace karamerio
