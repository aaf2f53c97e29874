/*
 * Paints the drum strokes by copying cached pictures. draw() picks the strokes whose area() meets
 * the region and gets each from picture(), which draws it on first use of a colour and keeps it.
 * The cache holds for one device transform, so draw() must set device_ before it calls picture().
 */
#include "windows/main/stroke_pictures.h"

#include <QPainter>
#include <QPen>
#include <QRegion>

#include "windows/common/twips.h"
#include "windows/main/stroke_geometry.h"

namespace karamerio {

namespace {

// Red is the lowest byte: 0x000000FF is pure red.
QColor fromBgr(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

QLine StrokePictures::line(Drum drum, int segment) {
    const StrokeEnds& ends = kStrokeTwips[static_cast<int>(drum)][segment];
    return QLine(pointFromTwips(ends.x1, ends.y1), pointFromTwips(ends.x2, ends.y2));
}

QRect StrokePictures::area(Drum drum, int segment) {
    const QLine stroke = line(drum, segment);
    // Half the pen's width for the round caps, and one pixel to spare: 4 / 2 + 1 = 3 on each side.
    const int margin = kStrokeWidthPx / 2 + 1;
    return QRect(stroke.p1(), stroke.p2()).normalized().adjusted(-margin, -margin, margin, margin);
}

void StrokePictures::draw(QPainter& painter, const QRegion& region, const DrumDisplay& display) {
    const QTransform device = painter.deviceTransform();
    if (device != device_) {
        for (std::vector<Picture>& pictures : pictures_) {
            pictures.clear();
        }
        device_ = device;
    }
    // Copied pixel for pixel onto the device: no scaling, no smoothing.
    const QTransform world = painter.worldTransform();
    // Cancels the device's transform, so that drawImage() takes `at` in device pixels.
    painter.setWorldTransform(device.inverted());
    for (int drum = 0; drum < kDrumCount; ++drum) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            if (region.intersects(area(static_cast<Drum>(drum), segment))) {
                // The reference lasts only until this stroke's list grows, so it is used at once.
                const Picture& shown =
                    picture(static_cast<Drum>(drum), segment, display.lineColour[drum][segment]);
                painter.drawImage(shown.at, shown.image);
            }
        }
    }
    painter.setWorldTransform(world);
}

const StrokePictures::Picture& StrokePictures::picture(Drum drum, int segment,
                                                       std::uint32_t colour) {
    // One list for each stroke: with 7 segments, drum 2 and segment 3 give 2 * 7 + 3 = 17.
    std::vector<Picture>& pictures = pictures_[static_cast<int>(drum) * kSegmentCount + segment];
    for (const Picture& picture : pictures) {
        if (picture.colour == colour) {
            return picture;
        }
    }
    // Rounded outwards, so that a fractional scale cuts off no edge.
    const QRect onDevice = device_.mapRect(QRectF(area(drum, segment))).toAlignedRect();
    QImage image(onDevice.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The device's pixel grid, moved by whole pixels to the picture's corner.
    painter.setWorldTransform(device_ * QTransform::fromTranslate(-onDevice.x(), -onDevice.y()));
    QPen pen;
    pen.setWidth(kStrokeWidthPx);
    pen.setCapStyle(Qt::RoundCap);
    pen.setStyle(Qt::SolidLine);
    pen.setColor(fromBgr(colour));
    painter.setPen(pen);
    painter.drawLine(line(drum, segment));
    // Painting must end before the image is moved away from under the painter.
    painter.end();
    pictures.push_back({colour, std::move(image), onDevice.topLeft()});
    return pictures.back();
}

} // namespace karamerio
