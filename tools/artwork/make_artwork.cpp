// make_artwork OUTPUT_DIR
//
// Draws the machine's two face pictures and its window icon and writes them
// as OUTPUT_DIR/face_normal.png, face_jackpot.png, icon.png and the icon
// redrawn small, icon_16.png, icon_22.png and icon_24.png. The output is
// the same, byte for byte, on every run; the images in windows/main/resources/ are made
// with it.

#include "tools/artwork/face_art.h"
#include "tools/artwork/icon_art.h"
#include "tools/artwork/palette.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdio>

namespace karamerio::artwork {

namespace {

// Maps every pixel to its entry in `table`, exactly: no dithering, no
// nearest colour. A colour the table lacks is a drawing mistake.
QImage toIndexed(const QImage& rgb, const QList<QRgb>& table, QString* error) {
    QHash<QRgb, int> index;
    for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
        index.insert(table[i], i);
    }
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y) | 0xff000000u;
            const auto it = index.constFind(colour);
            if (it == index.constEnd()) {
                *error = QStringLiteral("colour #%1 at (%2, %3) is not in the palette")
                             .arg(colour & 0xffffffu, 6, 16, QLatin1Char('0'))
                             .arg(x)
                             .arg(y);
                return {};
            }
            line[x] = static_cast<uchar>(it.value());
        }
    }
    // A fixed resolution, so that nothing about the machine running this
    // ends up in the file.
    out.setDotsPerMeterX(3780);
    out.setDotsPerMeterY(3780);
    return out;
}

bool write(const QImage& rgb, const QList<QRgb>& table, const QString& path) {
    QString error;
    const QImage indexed = toIndexed(rgb, table, &error);
    if (indexed.isNull()) {
        std::fprintf(stderr, "make_artwork: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    if (!indexed.save(path, "PNG")) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Read it back: the file must hold the colour table as given.
    const QImage back(path);
    if (back.format() != QImage::Format_Indexed8 || back.colorCount() != table.size() ||
        back != indexed) {
        std::fprintf(stderr, "make_artwork: %s does not read back as written\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

} // namespace karamerio::artwork

int main(int argc, char* argv[]) {
    using namespace karamerio::artwork;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "make_artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = write(drawNormalFace(), faceColourTable(), dir.filePath("face_normal.png"));
    ok = write(drawJackpotFace(), faceColourTable(), dir.filePath("face_jackpot.png")) && ok;
    ok = write(drawIcon(), iconColourTable(), dir.filePath("icon.png")) && ok;
    for (const int size : kSmallIconSizes) {
        ok = write(drawSmallIcon(size), iconColourTable(),
                   dir.filePath(QStringLiteral("icon_%1.png").arg(size))) &&
             ok;
    }
    return ok ? 0 : 1;
}
