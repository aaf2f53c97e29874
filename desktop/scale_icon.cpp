// Makes the icon theme's files from the drawn pixel art:
//
//   karamerio_scale_icon <resources dir> <size> <output.png>
//   karamerio_scale_icon <resources dir> scalable <output.svg>
//
// A size is one of the window's icon sizes (windows/main/program_icon.h): a
// drawing as drawn or a whole multiple of it. The scalable icon is the
// 32 x 32 drawing with one square per pixel, drawn with crisp edges, so that
// a launcher that scales it to any size never blurs it.

#include "windows/main/program_icon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

QString hexColour(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xffffffu, 6, 16, QLatin1Char('0'));
}

bool writeSvg(const QImage& drawing, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    const QImage rgb = drawing.convertToFormat(QImage::Format_ARGB32);
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
               .arg(rgb.width())
               .arg(rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            out << QStringLiteral(
                       "<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"%3\"/>\n")
                       .arg(x)
                       .arg(y)
                       .arg(hexColour(pixel));
        }
    }
    out << "</svg>\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <resources dir> <size|scalable> <output>\n", argv[0]);
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString what = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(QFileInfo(output).absolutePath())) {
        std::fprintf(stderr, "%s: cannot create the folder of %s\n", argv[0], argv[3]);
        return 1;
    }

    if (what == QLatin1String("scalable")) {
        const QImage drawing(resources + QStringLiteral("/icon.png"));
        if (drawing.isNull()) {
            std::fprintf(stderr, "%s: cannot read icon.png in %s\n", argv[0], argv[1]);
            return 1;
        }
        if (!writeSvg(drawing, output)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
            return 1;
        }
        return 0;
    }

    bool isNumber = false;
    const int size = what.toInt(&isNumber);
    const QImage icon = isNumber ? karamerio::iconAtSize(resources, size) : QImage();
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: no icon of size %s from the drawings in %s\n", argv[0], argv[2],
                     argv[1]);
        return 1;
    }
    if (!icon.save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
