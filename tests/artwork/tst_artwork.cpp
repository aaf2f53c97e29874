// The committed face pictures and icon in windows/main/resources/: their formats and
// colours, and that the faces fit the machine's strokes, which are drawn over
// them at run time.

#include "core/drums/drum_strip.h"
#include "windows/common/twips.h"
#include "windows/main/stroke_geometry.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>

using namespace karamerio;

namespace {

// The pictures are read from the source tree and checked pixel by pixel against colours and
// rectangles fixed here, and against the stroke geometry shared with the main window.
// initTestCase() loads the two faces once, and face() hands the tests the one their data row
// names; the icon tests load their own files. For the digit windows strokeMask() paints a drum's
// strokes as the window would, and the painted figure must cover the same pixels. Moving a stroke,
// changing its width or redrawing a face therefore means keeping both sides in step.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kLightGrey = qRgb(192, 192, 192);
constexpr QRgb kDarkGrey = qRgb(128, 128, 128);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kDarkRed = qRgb(128, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kTeal = qRgb(0, 128, 128);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kLightBlue = qRgb(5, 131, 255);
// Belongs to the icon's ground; it is not among the face colours below.
constexpr QRgb kCyan = qRgb(0, 255, 255);

// Used in both directions: a face may hold no other colour, and each of these must occur in it.
const QSet<QRgb> kFaceColours = {kBlack,  kWhite, kLightGrey, kDarkGrey, kRed,     kDarkRed,
                                 kYellow, kTeal,  kNavy,      kBlue,     kMagenta, kLightBlue};

const QSize kFaceSize(257, 144);
const QSize kIconSize(32, 32);

// The part of the face the jackpot lights up; the rest never changes.
const QRect kDisplayArea(QPoint(38, 35), QPoint(221, 121));

// The digit windows, outline included, one per drum.
const std::array<QRect, kDrumCount> kDigitWindows = {
    QRect(QPoint(59, 54), QPoint(96, 111)),
    QRect(QPoint(109, 54), QPoint(147, 111)),
    QRect(QPoint(159, 54), QPoint(197, 111)),
};

// In the order of kDigitWindows and kStrokeTwips, as one drum number indexes all three.
constexpr std::array<const char*, kDrumCount> kDrumNames = {"left", "middle", "right"};
// Names for the rows of strokeCentreLine, in the order of the strokes in kStrokeTwips. A wrong
// order here would not fail a test but would make a failure name the wrong bar.
constexpr std::array<const char*, kSegmentCount> kSegmentNames = {
    "upper left", "lower left", "top bar", "middle bar", "bottom bar", "upper right", "lower right",
};

// A file that does not load gives a null image and no error, so callers have to check for it.
QImage loadResource(const QString& file) {
    return QImage(QStringLiteral(KARAMERIO_SOURCE_DIR "/windows/main/resources/") + file);
}

// Alpha is included because a see-through pixel may have the right red, green and blue and still
// be wrong.
QString colourName(QRgb c) {
    return QStringLiteral("(%1,%2,%3,a%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c));
}

QString at(const QPoint& p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// The pixels the machine covers when it lights the given strokes: drawn here
// with the pen the main window uses.
QImage strokeMask(int drum) {
    QImage mask(kFaceSize, QImage::Format_RGB32);
    // The memory of a new QImage is not initialised, so the ground has to be painted before the
    // strokes.
    mask.fill(kBlack);
    QPainter painter(&mask);
    // Without antialiasing each pixel is either pure black or pure white, which the exact
    // comparison with kWhite in figureEightUnderTheStrokes depends on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The round caps reach beyond the end points, so the mask is larger than the centre lines
    // alone. Width and cap have to stay those of the main window's pen.
    painter.setPen(QPen(QColor(kWhite), kStrokeWidthPx, Qt::SolidLine, Qt::RoundCap));
    for (const StrokeEnds& s : kStrokeTwips[static_cast<std::size_t>(drum)]) {
        painter.drawLine(pointFromTwips(s.x1, s.y1), pointFromTwips(s.x2, s.y2));
    }
    return mask;
}

// The pixels of the one-pixel ring along the inside of `r`.
QList<QPoint> ring(const QRect& r) {
    QList<QPoint> points;
    for (int x = r.left(); x <= r.right(); ++x) {
        points.append({x, r.top()});
        points.append({x, r.bottom()});
    }
    // The corners were taken with the top and bottom rows, so the sides start one pixel in and no
    // point comes twice: a 32 by 32 icon has 64 + 60 = 124 points.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        points.append({r.left(), y});
        points.append({r.right(), y});
    }
    return points;
}

// The two faces, by the name face() takes.
void faces() {
    // Called from the _data slots, where it fills the table of the test about to run.
    QTest::addColumn<QString>("which");
    QTest::newRow("normal face") << "normal";
    QTest::newRow("jackpot face") << "jackpot";
}

// The drawn icon and its small redrawings, which share its colours and edge.
void iconFiles() {
    // The column holds file names and not images, so each test loads its picture itself.
    QTest::addColumn<QString>("file");
    QTest::newRow("32") << "icon.png";
    QTest::newRow("16") << "icon_16.png";
    QTest::newRow("22") << "icon_22.png";
    QTest::newRow("24") << "icon_24.png";
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private:
    QImage normal_;
    QImage jackpot_;
    QImage icon_;

    // Any name but "normal" gives the jackpot face, so a misspelt row would test that one without
    // notice.
    const QImage& face(const QString& name) const {
        return name == QLatin1String("normal") ? normal_ : jackpot_;
    }

private Q_SLOTS:
    // Qt Test runs this before the other tests, and a failure here keeps them from running, so
    // they can read the faces without checking for null.
    void initTestCase() {
        normal_ = loadResource(QStringLiteral("face_normal.png"));
        jackpot_ = loadResource(QStringLiteral("face_jackpot.png"));
        icon_ = loadResource(QStringLiteral("icon.png"));
        QVERIFY2(!normal_.isNull(), "windows/main/resources/face_normal.png does not load");
        QVERIFY2(!jackpot_.isNull(), "windows/main/resources/face_jackpot.png does not load");
        QVERIFY2(!icon_.isNull(), "windows/main/resources/icon.png does not load");
    }

    // ------------------------------------------------------------ formats

    void fileFormat_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("minColourTable");
        QTest::addColumn<int>("maxColourTable");
        // The faces must have a full palette of 256 entries although they use far fewer colours;
        // the icons may have any number from 2 to 16.
        QTest::newRow("normal face: 257x144, 256-entry palette")
            << "face_normal.png" << kFaceSize << 256 << 256;
        QTest::newRow("jackpot face: 257x144, 256-entry palette")
            << "face_jackpot.png" << kFaceSize << 256 << 256;
        QTest::newRow("icon: 32x32, at most 16 palette entries")
            << "icon.png" << kIconSize << 2 << 16;
        for (const int size : {16, 22, 24}) {
            const QByteArray row = QByteArray::number(size);
            QTest::newRow("icon redrawn at " + row + "x" + row)
                << QStringLiteral("icon_%1.png").arg(size) << QSize(size, size) << 2 << 16;
        }
    }

    void fileFormat() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, minColourTable);
        QFETCH(int, maxColourTable);
        const QImage image = loadResource(file);
        QCOMPARE(image.size(), size);
        // Checked before the palette, since a picture without one has an empty colour table and
        // the loop below would have nothing to look at.
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QVERIFY2(image.colorCount() >= minColourTable && image.colorCount() <= maxColourTable,
                 qPrintable(QStringLiteral("%1 palette entries").arg(image.colorCount())));
        // Nothing may show through: the window paints these straight onto
        // its client area.
        QVERIFY(!image.hasAlphaChannel());
        const QList<QRgb> table = image.colorTable();
        // Goes through the palette and not the pixels, so an entry that no pixel uses must be
        // opaque too.
        for (qsizetype i = 0; i < table.size(); ++i) {
            QVERIFY2(
                qAlpha(table[i]) == 255,
                qPrintable(
                    QStringLiteral("palette entry %1 is %2").arg(i).arg(colourName(table[i]))));
        }
    }

    void facesUseExactlyTheTwelveColours_data() { faces(); }

    void facesUseExactlyTheTwelveColours() {
        QFETCH(QString, which);
        const QImage& image = face(which);
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Checked pixel by pixel because the palette has room for entries that are not
                // drawn.
                QVERIFY2(kFaceColours.contains(c),
                         qPrintable(QStringLiteral("%1 at %2 is not a face colour")
                                        .arg(colourName(c), at({x, y}))));
                used.insert(c);
            }
        }
        // The other direction: a colour lost in a redrawing fails here, though all the remaining
        // pixels are allowed.
        for (const QRgb c : kFaceColours) {
            QVERIFY2(used.contains(c), qPrintable(colourName(c) + QStringLiteral(" is unused")));
        }
    }

    void iconColours_data() { iconFiles(); }

    void iconColours() {
        QFETCH(QString, file);
        const QImage icon = loadResource(file);
        QVERIFY(!icon.isNull());
        QSet<QRgb> used;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb c = icon.pixel(x, y);
                QVERIFY2(qAlpha(c) == 255,
                         qPrintable(QStringLiteral("transparent pixel at ") + at({x, y})));
                used.insert(c);
            }
        }
        // Counts the colours drawn, whereas fileFormat limits the palette entries.
        QVERIFY2(used.size() <= 16, qPrintable(QStringLiteral("%1 colours").arg(used.size())));
        // Cyan and white ground, red sevens with dark red shadows, a black
        // bar (and lettering), a yellow sparkle.
        for (const QRgb c : {kCyan, kWhite, kRed, kDarkRed, kBlack, kYellow}) {
            QVERIFY2(used.contains(c), qPrintable(colourName(c) + QStringLiteral(" is missing")));
        }
    }

    void iconEdgeIsCheckerboard_data() { iconFiles(); }

    void iconEdgeIsCheckerboard() {
        QFETCH(QString, file);
        const QImage icon = loadResource(file);
        // Nothing reaches the icon's edge: all round it the dithered ground
        // shows, cyan and white alternating.
        const QRgb corner = icon.pixel(0, 0);
        // The pattern may start with either colour; the corner decides which, and the rest of the
        // edge must follow from it.
        QVERIFY(corner == kCyan || corner == kWhite);
        const QRgb other = corner == kCyan ? kWhite : kCyan;
        for (const QPoint& p : ring(icon.rect())) {
            // Neighbours along the edge differ by one in x + y, so the parity alternates. On the
            // 32 by 32 icon (31, 0) has the other colour and (31, 31), with the sum 62, has the
            // corner's again.
            const QRgb expected = (p.x() + p.y()) % 2 == 0 ? corner : other;
            QVERIFY2(icon.pixel(p) == expected,
                     qPrintable(QStringLiteral("%1 at %2").arg(colourName(icon.pixel(p)), at(p))));
        }
    }

    // ------------------------------------------------------ the two faces

    void rightmostColumnIsRed_data() { faces(); }

    void rightmostColumnIsRed() {
        QFETCH(QString, which);
        const QImage& image = face(which);
        // Column 256 is the last of the 257, which rests on the size that fileFormat checks.
        for (int y = 0; y < image.height(); ++y) {
            QVERIFY2(
                image.pixel(256, y) == kRed,
                qPrintable(
                    QStringLiteral("%1 at %2").arg(colourName(image.pixel(256, y)), at({256, y}))));
        }
    }

    void facesDifferOnlyInTheDisplayArea() {
        int differentInside = 0;
        for (int y = 0; y < kFaceSize.height(); ++y) {
            for (int x = 0; x < kFaceSize.width(); ++x) {
                // pixel() gives the colour and not the palette index, so the two files may order
                // their palettes differently.
                const bool same = normal_.pixel(x, y) == jackpot_.pixel(x, y);
                if (kDisplayArea.contains(x, y)) {
                    differentInside += same ? 0 : 1;
                } else {
                    QVERIFY2(same, qPrintable(QStringLiteral("faces differ at ") + at({x, y})));
                }
            }
        }
        // Most of the display changes when it lights up, not a stray pixel.
        QVERIFY2(differentInside > kDisplayArea.width() * kDisplayArea.height() / 2,
                 qPrintable(QStringLiteral("%1 pixels differ").arg(differentInside)));
    }

    void displayAreaEdge_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<QRgb>>("allowed");
        QTest::newRow("normal face: black display") << "normal" << QList<QRgb>{kBlack};
        // Both colours are required on each side, not merely allowed; see the count at the end of
        // displayAreaEdge.
        QTest::newRow("jackpot face: red bezel, black hatching")
            << "jackpot" << QList<QRgb>{kRed, kBlack};
    }

    void displayAreaEdge() {
        // The display reaches out to the very edge of the area, on all four
        // sides, so it is framed by the bezel in the jackpot face.
        QFETCH(QString, which);
        QFETCH(QList<QRgb>, allowed);
        const QImage& image = face(which);
        const QRect a = kDisplayArea;
        // All run rightwards or downwards, so dx and dy are never negative and the larger is the
        // side's length in steps.
        const std::array<QLine, 4> sides = {
            QLine(a.topLeft(), a.topRight()), QLine(a.bottomLeft(), a.bottomRight()),
            QLine(a.topLeft(), a.bottomLeft()), QLine(a.topRight(), a.bottomRight())};
        for (const QLine& side : sides) {
            // Started afresh for each side, so that one side cannot supply a colour another lacks.
            QSet<QRgb> seen;
            const int n = std::max(side.dx(), side.dy());
            for (int i = 0; i <= n; ++i) {
                // One of the two differences is 0 and the other is n, so step i lies exactly i
                // pixels from the start. With i <= n both corners are included.
                const QPoint p = side.p1() + (side.p2() - side.p1()) * i / n;
                QVERIFY2(
                    allowed.contains(image.pixel(p)),
                    qPrintable(QStringLiteral("%1 at %2").arg(colourName(image.pixel(p)), at(p))));
                seen.insert(image.pixel(p));
            }
            // As each colour seen is an allowed one, equal counts mean that all the allowed ones
            // were seen.
            QCOMPARE(seen.size(), allowed.size());
        }
    }

    // ------------------------------------------------------ digit windows

    void strokeCentreLine_data() {
        QTest::addColumn<int>("drum");
        QTest::addColumn<int>("segment");
        for (int drum = 0; drum < kDrumCount; ++drum) {
            for (int segment = 0; segment < kSegmentCount; ++segment) {
                // One row for each stroke, so that a failure names the drum and the bar and the
                // other strokes are still checked.
                QTest::addRow("%s drum, %s", kDrumNames[static_cast<std::size_t>(drum)],
                              kSegmentNames[static_cast<std::size_t>(segment)])
                    << drum << segment;
            }
        }
    }

    void strokeCentreLine() {
        // Under every stroke lies its unlit twin: dark grey on the normal
        // face, light grey on the jackpot face.
        QFETCH(int, drum);
        QFETCH(int, segment);
        // The same table the main window draws from, in twips; pointFromTwips() turns both ends
        // into pixels as it does for the mask.
        const StrokeEnds s =
            kStrokeTwips[static_cast<std::size_t>(drum)][static_cast<std::size_t>(segment)];
        const QPoint p1 = pointFromTwips(s.x1, s.y1);
        const QPoint p2 = pointFromTwips(s.x2, s.y2);
        QVERIFY(kDigitWindows[static_cast<std::size_t>(drum)].contains(p1));
        QVERIFY(kDigitWindows[static_cast<std::size_t>(drum)].contains(p2));
        // As many steps as the longer direction has pixels, so no pixel of the line is skipped
        // when it slants. The two ends must differ, because n is the divisor below.
        const int n = std::max(std::abs(p2.x() - p1.x()), std::abs(p2.y() - p1.y()));
        for (int i = 0; i <= n; ++i) {
            // From (10, 20) to (14, 30), n is 10, and step 5 gives 10 + 4 × 5 / 10 = 12 and 20 +
            // 10 × 5 / 10 = 25. The division is done in double, as whole numbers would cut off the
            // fraction before rounding.
            const QPoint p(p1.x() + qRound(double(p2.x() - p1.x()) * i / n),
                           p1.y() + qRound(double(p2.y() - p1.y()) * i / n));
            QVERIFY2(normal_.pixel(p) == kDarkGrey,
                     qPrintable(QStringLiteral("normal face: %1 at %2")
                                    .arg(colourName(normal_.pixel(p)), at(p))));
            QVERIFY2(jackpot_.pixel(p) == kLightGrey,
                     qPrintable(QStringLiteral("jackpot face: %1 at %2")
                                    .arg(colourName(jackpot_.pixel(p)), at(p))));
        }
    }

    void windowOutline_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("drum");
        QTest::addColumn<QRgb>("outline");
        for (int drum = 0; drum < kDrumCount; ++drum) {
            const char* name = kDrumNames[static_cast<std::size_t>(drum)];
            // The outline differs between the faces, so the colour travels with the row instead of
            // being chosen in the test.
            QTest::addRow("%s window, normal face: dark grey outline", name)
                << "normal" << drum << kDarkGrey;
            QTest::addRow("%s window, jackpot face: black outline", name)
                << "jackpot" << drum << kBlack;
        }
    }

    void windowOutline() {
        // The outline runs exactly along the window's edge: all of the edge
        // has the outline colour, the pixels just outside have not.
        QFETCH(QString, which);
        QFETCH(int, drum);
        QFETCH(QRgb, outline);
        const QImage& image = face(which);
        const QRect window = kDigitWindows[static_cast<std::size_t>(drum)];
        for (const QPoint& p : ring(window)) {
            QVERIFY2(image.pixel(p) == outline,
                     qPrintable(QStringLiteral("%1 on the outline at %2")
                                    .arg(colourName(image.pixel(p)), at(p))));
        }
        // A ring one pixel further out: for the left window columns 58 to 97 and rows 53 to 112.
        // Together with the loop above it pins the outline down, as a shift by a single pixel
        // fails one of the two.
        for (const QPoint& p : ring(window.adjusted(-1, -1, 1, 1))) {
            QVERIFY2(image.pixel(p) != outline,
                     qPrintable(QStringLiteral("outline colour outside the window at ") + at(p)));
        }
    }

    void figureEightUnderTheStrokes_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("drum");
        QTest::addColumn<QRgb>("ground");
        QTest::addColumn<QRgb>("figure");
        for (int drum = 0; drum < kDrumCount; ++drum) {
            const char* name = kDrumNames[static_cast<std::size_t>(drum)];
            QTest::addRow("%s window, normal face: dark grey on black", name)
                << "normal" << drum << kBlack << kDarkGrey;
            // The jackpot face's ground is the normal face's figure colour, so ground and figure
            // have to be given as a pair.
            QTest::addRow("%s window, jackpot face: light grey on dark grey", name)
                << "jackpot" << drum << kDarkGrey << kLightGrey;
        }
    }

    void figureEightUnderTheStrokes() {
        // Inside a digit window there is the painted eight, pixel for pixel
        // where the machine's lit strokes go, and a decimal point that no
        // stroke touches; everything else is the window's ground. So a lit
        // stroke hides its painted twin completely, and an unlit one shows
        // nothing but the painted figure.
        QFETCH(QString, which);
        QFETCH(int, drum);
        QFETCH(QRgb, ground);
        QFETCH(QRgb, figure);
        const QImage& image = face(which);
        // Holds the strokes of this drum and no other, in the coordinates of the whole face, so it
        // can be read at the picture's own positions.
        const QImage mask = strokeMask(drum);
        // Leaves out the outline, which has a test of its own and whose dark grey on the normal
        // face would otherwise be taken for part of the figure.
        const QRect inside = kDigitWindows[static_cast<std::size_t>(drum)].adjusted(1, 1, -1, -1);
        auto stroked = [&](int x, int y) { return mask.pixel(x, y) == kWhite; };

        QList<QPoint> point;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (stroked(x, y)) {
                    QVERIFY2(c == figure, qPrintable(QStringLiteral("%1 under a stroke at %2")
                                                         .arg(colourName(c), at({x, y}))));
                } else if (c == figure) {
                    // Figure colour where no stroke goes is first collected and judged afterwards.
                    // A stray pixel lands here as well and shows up in the size or the place of
                    // the decimal point.
                    point.append({x, y});
                } else {
                    QVERIFY2(c == ground, qPrintable(QStringLiteral("%1 in the window at %2")
                                                         .arg(colourName(c), at({x, y}))));
                }
            }
        }

        // The decimal point: a small dot, clear of the strokes, low down to
        // the right of the figure.
        QVERIFY2(point.size() >= 4 && point.size() <= 25,
                 qPrintable(QStringLiteral("decimal point of %1 pixels").arg(point.size())));
        QRect dot;
        for (const QPoint& p : point) {
            // Uniting with the empty rectangle dot starts as gives the other rectangle, so the
            // first pixel sets the box and the later ones widen it.
            dot |= QRect(p, QSize(1, 1));
            // Looks at the pixel and its eight neighbours, so touching at a corner counts as well.
            // The windows lie well inside the face, so these positions stay within the mask.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    QVERIFY2(
                        !stroked(p.x() + dx, p.y() + dy),
                        qPrintable(QStringLiteral("decimal point touches a stroke at ") + at(p)));
                }
            }
        }
        // Needed besides the pixel count: two specks far apart could be few pixels and still span
        // the window.
        QVERIFY2(
            dot.width() <= 5 && dot.height() <= 5,
            qPrintable(
                QStringLiteral("decimal point spans %1x%2 px").arg(dot.width()).arg(dot.height())));
        QRect figureBox;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (stroked(x, y)) {
                    figureBox |= QRect(x, y, 1, 1);
                    // Being to the right is asked just in the rows the point occupies. Strokes
                    // higher up may reach further right, as they do not stand beside it.
                    if (y >= dot.top() && y <= dot.bottom()) {
                        QVERIFY2(x < dot.left(),
                                 qPrintable(QStringLiteral("stroke right of the decimal point "
                                                           "at ") +
                                            at({x, y})));
                    }
                }
            }
        }
        // y grows downwards, so a greater value is lower: the whole point lies below the middle of
        // the figure, and no part of it hangs below the figure's lowest row.
        QVERIFY(dot.top() > figureBox.center().y());
        QVERIFY(dot.bottom() <= figureBox.bottom());
    }
};

// Painting into a QImage needs no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestArtwork)
#include "tst_artwork.moc"
