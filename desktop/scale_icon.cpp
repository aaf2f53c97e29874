// Scales the 32 x 32 pixel-art icon up to a larger square size for the icon
// theme. Only whole multiples are allowed: every source pixel becomes a
// k x k block of the same colour, so the edges stay as sharp as the original.
//
//   karamerio_scale_icon <icon.png> <size> <output.png>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.png> <size> <output.png>\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);

    QImage icon(input);
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (icon.width() != icon.height()) {
        std::fprintf(stderr, "%s: %s is not square\n", argv[0], argv[1]);
        return 1;
    }
    if (!isNumber || size < icon.width() || size % icon.width() != 0) {
        std::fprintf(stderr, "%s: %s is not a whole multiple of %d\n", argv[0], argv[2],
                     icon.width());
        return 1;
    }

    // A palette image would be scaled through its indices; true colour with
    // alpha keeps every pixel's colour exactly.
    icon.convertTo(QImage::Format_ARGB32);
    const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    if (!QDir().mkpath(QFileInfo(output).absolutePath()) || !scaled.save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
