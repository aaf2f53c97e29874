/*
 * Builds the window's icon from pixel-art drawings: programIcon() goes through the listed sizes,
 * and iconAtSize() loads each one's drawing and has repeatPixels() enlarge it by a whole factor.
 */
#include "windows/main/program_icon.h"

#include <QPixmap>

namespace karamerio {

QImage repeatPixels(const QImage& image, int factor) {
    // A palette image would be scaled through its indices; true colour with
    // alpha keeps every pixel's colour exactly.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    // The fast transformation picks the nearest pixel and blends none.
    return rgb.scaled(rgb.width() * factor, rgb.height() * factor, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

QImage iconAtSize(const QString& resources, int size) {
    for (const IconSize& entry : kIconSizes) {
        if (entry.size != size) {
            continue;
        }
        const QImage drawing(resources + QLatin1Char('/') + QLatin1String(entry.drawing));
        // A drawing must match its entry: for size 48 at factor 2 it has to be 24 x 24, otherwise
        // the result is null.
        if (drawing.isNull() || drawing.width() * entry.factor != size ||
            drawing.height() * entry.factor != size) {
            return {};
        }
        return repeatPixels(drawing, entry.factor);
    }
    return {};
}

QIcon programIcon() {
    QIcon icon;
    for (const IconSize& entry : kIconSizes) {
        icon.addPixmap(QPixmap::fromImage(iconAtSize(QStringLiteral(":"), entry.size)));
    }
    return icon;
}

} // namespace karamerio
