#include "tools/artwork/face_art.h"

#include "core/drums/drum_strip.h"
#include "tools/artwork/canvas.h"
#include "tools/artwork/palette.h"
#include "windows/common/twips.h"
#include "windows/main/stroke_geometry.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>

namespace karamerio::artwork {

namespace {

// Most of the face is mirrored about the line between x = 128 and x = 129.
constexpr int mirrorX(int x) {
    return 257 - x;
}

struct Box {
    int x0, y0, x1, y1;
};

// The three digit windows, outline included.
constexpr std::array<Box, kDrumCount> kDigitWindows = {{
    {59, 54, 96, 111},
    {109, 54, 147, 111},
    {159, 54, 197, 111},
}};

// The decimal point sits level with the bottom bar, a little right of the
// lower end of the right-hand upright.
Box decimalPoint(int drum) {
    const StrokeEnds lowerRight = kStrokeTwips[drum][LowerRight];
    const StrokeEnds bottom = kStrokeTwips[drum][BottomBar];
    const QPoint a = pointFromTwips(lowerRight.x1, lowerRight.y1);
    const QPoint b = pointFromTwips(lowerRight.x2, lowerRight.y2);
    const int x = (a.y() > b.y() ? a.x() : b.x()) + 5;
    const int y = pixelsFromTwips(bottom.y1) + 1;
    return {x, y - 3, x + 3, y};
}

// The unlit figure eight of every digit window: the machine's own strokes,
// drawn the way the machine draws them, so that a lit stroke covers its
// painted twin exactly.
void paintFigureEights(QImage& image, QRgb colour) {
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(colour), kStrokeWidthPx, Qt::SolidLine, Qt::RoundCap));
        for (const auto& drum : kStrokeTwips) {
            for (const StrokeEnds& s : drum) {
                painter.drawLine(pointFromTwips(s.x1, s.y1), pointFromTwips(s.x2, s.y2));
            }
        }
    }
    Canvas canvas(image);
    for (int drum = 0; drum < kDrumCount; ++drum) {
        const Box d = decimalPoint(drum);
        canvas.fill(d.x0 + 1, d.y0, d.x1 - 1, d.y1, colour);
        canvas.fill(d.x0, d.y0 + 1, d.x1, d.y1 - 1, colour);
    }
}

// A raised grey panel standing on the red ground, with its shadow.
void raisedPanel(Canvas& c, int x0, int y0, int x1, int y1) {
    c.hline(x0 + 1, x1 + 1, y1 + 1, kDarkRed);
    c.vline(x1 + 1, y0 + 1, y1 + 1, kDarkRed);
    c.frame(x0, y0, x1, y1, kBlack);
    c.bevel(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kWhite, kDarkGrey);
    c.fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, kLightGrey);
}

// A groove pressed into a grey panel.
void sunkenEdge(Canvas& c, int x0, int y0, int x1, int y1) {
    c.bevel(x0, y0, x1, y1, kDarkGrey, kWhite);
}

// ---------------------------------------------------------------- housing

// Round red badge with a yellow four-pointed star.
void starBadge(Canvas& c, int x0, int y0) {
    const int x1 = x0 + 24;
    const int y1 = y0 + 24;
    c.disc(x0, y0, x1, y1, kBlack);
    c.disc(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kDarkRed);
    c.disc(x0 + 2, y0 + 2, x1 - 2, y1 - 2, kRed);
    // A white glint on the upper left of the rim, a dark red shade on the
    // lower right, both following the circle.
    for (int y = y0 + 2; y <= y1 - 2; ++y) {
        for (int x = x0 + 2; x <= x1 - 2; ++x) {
            const bool in = Canvas::inDisc(x0 + 2, y0 + 2, x1 - 2, y1 - 2, x, y);
            if (in && !Canvas::inDisc(x0 + 2, y0 + 2, x1 - 2, y1 - 2, x - 1, y - 1) &&
                x + y < x0 + y0 + 20) {
                c.dot(x, y, kWhite);
            }
            if (in && !Canvas::inDisc(x0 + 2, y0 + 2, x1 - 2, y1 - 2, x + 1, y + 1) &&
                x + y > x0 + y0 + 28) {
                c.dot(x, y, kDarkRed);
            }
        }
    }
    c.sprite(x0 + 5, y0 + 5,
             {
                 ".......y.......",
                 ".......y.......",
                 "......yyo......",
                 "......yyo......",
                 ".....yyyyo.....",
                 "....yyyyyyo....",
                 "..yyyyyyyyyyo..",
                 "yyyyyywwyyyyyyo",
                 "..yyyyyyyyyyo..",
                 "....yyyyyyo....",
                 ".....yyyyo.....",
                 "......yyo......",
                 "......yyo......",
                 ".......o.......",
                 ".......o.......",
             },
             {{'y', kYellow}, {'w', kWhite}, {'o', kDarkRed}});
}

// White corner trim with magenta studs, in a corner of the housing. `dx`
// and `dy` point from the corner into the housing.
void cornerTrim(Canvas& c, int x, int y, int dx, int dy, int size) {
    for (int i = 0; i < size; ++i) {
        for (int j = 0; i + j < size; ++j) {
            const bool edge = i + j == size - 1;
            const bool stud = i % 2 == 1 && j % 2 == 1 && i + j < size - 2;
            c.dot(x + dx * i, y + dy * j, edge ? kDarkGrey : stud ? kMagenta : kWhite);
        }
    }
}

// A lamp window: grey frames around a small red chequered lamp.
void lampWindow(Canvas& c, int x0, int y0) {
    const int x1 = x0 + 24;
    const int y1 = y0 + 22;
    sunkenEdge(c, x0, y0, x1, y1);
    c.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kBlack);
    constexpr std::array<QRgb, 4> kRings = {kLightGrey, kDarkGrey, kLightGrey, kDarkGrey};
    for (int i = 0; i < static_cast<int>(kRings.size()); ++i) {
        const int k = i + 2;
        c.frame(x0 + k, y0 + k, x1 - k, y1 - k, kRings[static_cast<std::size_t>(i)]);
    }
    // The rings catch the light on their upper left.
    c.hline(x0 + 3, x1 - 4, y0 + 2, kWhite);
    c.vline(x0 + 2, y0 + 3, y1 - 4, kWhite);
    c.hline(x0 + 5, x1 - 6, y0 + 4, kWhite);
    c.vline(x0 + 4, y0 + 5, y1 - 6, kWhite);
    c.frame(x0 + 6, y0 + 6, x1 - 6, y1 - 6, kBlack);
    for (int y = y0 + 7; y <= y1 - 7; ++y) {
        for (int x = x0 + 7; x <= x1 - 7; ++x) {
            c.dot(x, y, (x + y) % 2 == 0 ? kRed : kDarkRed);
        }
    }
    c.hline(x0 + 8, x0 + 9, y0 + 8, kWhite);
    c.dot(x0 + 8, y0 + 9, kWhite);
}

// A round teal jewel between two lamp windows.
void jewel(Canvas& c, int x0, int y0) {
    c.disc(x0, y0, x0 + 7, y0 + 7, kBlack);
    c.disc(x0 + 1, y0 + 1, x0 + 6, y0 + 6, kTeal);
    c.dot(x0 + 2, y0 + 2, kWhite);
    c.dot(x0 + 3, y0 + 2, kLightGrey);
    c.dot(x0 + 2, y0 + 3, kLightGrey);
}

void drawHousing(Canvas& c) {
    raisedPanel(c, 3, 2, 254, 32);
    // The lamp panel, let into the housing between the two badges.
    sunkenEdge(c, 34, 4, mirrorX(34), 30);
    c.fill(35, 5, mirrorX(35), 29, kLightGrey);
    constexpr std::array<int, 4> kLampX = {45, 92, mirrorX(92) - 24, mirrorX(45) - 24};
    for (const int x : kLampX) {
        lampWindow(c, x, 6);
    }
    for (int i = 0; i < 3; ++i) {
        const int mid =
            (kLampX[static_cast<std::size_t>(i)] + 25 + kLampX[static_cast<std::size_t>(i) + 1]) /
            2;
        jewel(c, mid - 4, 13);
        // Screw-heads above and below each jewel.
        for (const int y : {7, 25}) {
            c.dot(mid - 1, y, kDarkGrey);
            c.dot(mid, y, kDarkGrey);
            c.dot(mid - 1, y - 1, kWhite);
        }
    }
    cornerTrim(c, 36, 6, 1, 1, 8);
    cornerTrim(c, mirrorX(36), 6, -1, 1, 8);
    cornerTrim(c, 36, 28, 1, -1, 8);
    cornerTrim(c, mirrorX(36), 28, -1, -1, 8);
    starBadge(c, 6, 5);
    starBadge(c, mirrorX(6) - 24, 5);
    // The housing's own corners carry the same trim, smaller.
    cornerTrim(c, 5, 4, 1, 1, 6);
    cornerTrim(c, mirrorX(5), 4, -1, 1, 6);
    cornerTrim(c, 5, 30, 1, -1, 6);
    cornerTrim(c, mirrorX(5), 30, -1, -1, 6);
}

// ----------------------------------------------------------------- flanks

// A blue five-pointed star, 13 x 12 px with its outline.
void blueStar(Canvas& c, int x, int y) {
    c.sprite(x, y,
             {
                 "......n......",
                 ".....nLn.....",
                 "....nLbbn....",
                 "nnnnnLbbnnnnn",
                 "nLLLLbbbbbbbn",
                 ".nLbbbbbbbbn.",
                 "..nbbbbbbbn..",
                 "..nLbbbbbbn..",
                 ".nLbbnnnbbbn.",
                 ".nbbn...nbbn.",
                 "nbnn.....nnbn",
                 "nn.........nn",
             },
             {{'n', kNavy}, {'b', kBlue}, {'L', kLightBlue}});
}

// Red and white diagonal stripes filling a box, leaning the way `lean` says.
void stripes(Canvas& c, int x0, int y0, int x1, int y1, bool leanLeft) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int u = (leanLeft ? x1 - x : x - x0) + y - y0;
            c.dot(x, y, (u / 4) % 2 == 0 ? kRed : kWhite);
        }
    }
}

void drawFlank(Canvas& c, int x0) {
    const int x1 = x0 + 30;
    const bool left = x0 < 128;
    raisedPanel(c, x0, 35, x1, 121);
    // The yellow plate with its two stars.
    c.frame(x0 + 4, 39, x1 - 4, 68, kBlack);
    c.fill(x0 + 5, 40, x1 - 5, 67, kYellow);
    c.hline(x0 + 5, x1 - 5, 67, kDarkRed);
    c.vline(x1 - 5, 40, 67, kDarkRed);
    c.hline(x0 + 5, x1 - 6, 40, kWhite);
    c.vline(x0 + 5, 40, 66, kWhite);
    blueStar(c, x0 + 9, 42);
    blueStar(c, x0 + 9, 55);
    // Rivets in the plate's corners.
    for (const int x : {x0 + 6, x1 - 7}) {
        for (const int y : {41, 65}) {
            c.dot(x, y, kDarkRed);
        }
    }
    // The striped band under it, in a sunken frame.
    sunkenEdge(c, x0 + 3, 72, x1 - 3, 117);
    c.frame(x0 + 4, 73, x1 - 4, 116, kBlack);
    stripes(c, x0 + 5, 74, x1 - 5, 115, !left);
}

// ------------------------------------------------------------------- base

void screwHead(Canvas& c, int x0, int y0) {
    const int x1 = x0 + 10;
    const int y1 = y0 + 10;
    c.disc(x0, y0, x1, y1, kBlack);
    c.disc(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kDarkGrey);
    c.disc(x0 + 1, y0 + 1, x1 - 2, y1 - 2, kWhite);
    c.disc(x0 + 2, y0 + 2, x1 - 2, y1 - 2, kLightGrey);
    // The slot, from upper right to lower left, with its lit lower lip.
    for (int i = 2; i <= 8; ++i) {
        c.dot(x0 + 10 - i, y0 + i, kBlack);
        c.dot(x0 + 10 - i + 1, y0 + i, kWhite);
    }
    c.dot(x0 + 9, y0 + 2, kLightGrey);
    c.dot(x0 + 2, y0 + 9, kLightGrey);
}

// A small yellow round badge with a blue star.
void smallStarBadge(Canvas& c, int x0, int y0) {
    c.disc(x0, y0, x0 + 12, y0 + 12, kBlack);
    c.disc(x0 + 1, y0 + 1, x0 + 11, y0 + 11, kYellow);
    c.sprite(x0 + 2, y0 + 2,
             {
                 "....n....",
                 "....b....",
                 "...Lbn...",
                 "nLLbbbbnn",
                 ".nbbbbbn.",
                 "..bbbbb..",
                 "..bbnbb..",
                 ".bbn.nbb.",
                 ".n.....n.",
             },
             {{'n', kNavy}, {'b', kBlue}, {'L', kLightBlue}});
    c.dot(x0 + 3, y0 + 3, kWhite);
}

void drawBase(Canvas& c) {
    raisedPanel(c, 3, 124, 254, 141);
    screwHead(c, 7, 127);
    screwHead(c, mirrorX(7) - 10, 127);
    // Vent slots between the screws and the badges.
    for (const int y : {128, 132, 136}) {
        for (const int x : {22, mirrorX(75)}) {
            c.hline(x, x + 53, y, kBlack);
            c.hline(x + 1, x + 54, y + 1, kWhite);
        }
    }
    smallStarBadge(c, 83, 126);
    smallStarBadge(c, mirrorX(83) - 12, 126);
    // The red bar in the middle.
    c.frame(102, 128, mirrorX(102), 137, kBlack);
    c.fill(103, 129, mirrorX(103), 136, kRed);
    c.hline(104, mirrorX(103), 136, kDarkRed);
    c.vline(mirrorX(103), 130, 136, kDarkRed);
    c.hline(103, mirrorX(104), 129, kWhite);
    c.dot(103, 130, kWhite);
}

// ---------------------------------------------------------------- display

void digitWindowsNormal(Canvas& c) {
    for (const Box& w : kDigitWindows) {
        c.frame(w.x0, w.y0, w.x1, w.y1, kDarkGrey);
        c.fill(w.x0 + 1, w.y0 + 1, w.x1 - 1, w.y1 - 1, kBlack);
        // Blue-dotted strips on either side.
        c.dots(w.x0 - 4, w.y0, w.x0 - 2, w.y1, 2, kBlue);
        c.dots(w.x1 + 2, w.y0, w.x1 + 4, w.y1, 2, kBlue);
    }
}

// The two lamps of the jackpot surround, between the digit windows.
constexpr std::array<Box, 2> kSurroundLamps = {{
    {99, 42, 107, 50},
    {149, 42, 157, 50},
}};

void drawDisplayNormal(Canvas& c) {
    const QRect& a = kDisplayArea;
    c.fill(a.left(), a.top(), a.right(), a.bottom(), kBlack);
    c.frame(a.left() + 2, a.top() + 2, a.right() - 2, a.bottom() - 2, kDarkGrey);
    // Teal-dotted panels at both ends.
    for (const int x0 : {a.left() + 4, a.right() - 14}) {
        c.frame(x0, a.top() + 5, x0 + 10, a.bottom() - 5, kDarkGrey);
        c.dots(x0 + 2, a.top() + 7, x0 + 9, a.bottom() - 7, 2, kTeal);
    }
    // Where the jackpot surround has its lights, dark lamps.
    for (int i = 0; i < kDrumCount; ++i) {
        const Box& w = kDigitWindows[static_cast<std::size_t>(i)];
        c.dots(w.x0 + 3, w.y0 - 5, w.x1 - 3, w.y0 - 5, 4, kDarkRed);
        c.dots(w.x0 + 3, w.y1 + 5, w.x1 - 3, w.y1 + 5, 4, kDarkRed);
    }
    for (const Box& l : kSurroundLamps) {
        c.disc(l.x0, l.y0, l.x1, l.y1, kDarkGrey);
        c.disc(l.x0 + 1, l.y0 + 1, l.x1 - 1, l.y1 - 1, kDarkRed);
        c.dot(l.x0 + 3, l.y0 + 2, kDarkGrey);
    }
    digitWindowsNormal(c);
}

void drawDisplayJackpot(Canvas& c) {
    const QRect& a = kDisplayArea;
    // The red bezel with black hatching.
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            c.dot(x, y, (x + y) % 4 == 0 ? kBlack : kRed);
        }
    }
    const int x0 = a.left() + 5;
    const int y0 = a.top() + 5;
    const int x1 = a.right() - 5;
    const int y1 = a.bottom() - 5;
    c.frame(x0, y0, x1, y1, kBlack);
    c.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kYellow);
    c.hline(x0 + 1, x1 - 1, y0 + 1, kWhite);
    c.vline(x0 + 1, y0 + 1, y1 - 1, kWhite);
    c.hline(x0 + 2, x1 - 1, y1 - 1, kDarkRed);
    c.vline(x1 - 1, y0 + 2, y1 - 1, kDarkRed);
    // Red lights all over the surround, clear of the windows and lamps.
    auto clear = [](int x, int y) {
        for (const Box& w : kDigitWindows) {
            if (x >= w.x0 - 3 && x <= w.x1 + 3 && y >= w.y0 - 3 && y <= w.y1 + 3) {
                return false;
            }
        }
        for (const Box& l : kSurroundLamps) {
            if (x >= l.x0 - 2 && x <= l.x1 + 2 && y >= l.y0 - 2 && y <= l.y1 + 2) {
                return false;
            }
        }
        return true;
    };
    for (int y = y0 + 3, row = 0; y <= y1 - 3; y += 3, ++row) {
        for (int x = x0 + 3 + (row % 2) * 2; x <= x1 - 3; x += 4) {
            if (clear(x, y)) {
                c.dot(x, y, kRed);
            }
        }
    }
    for (const Box& l : kSurroundLamps) {
        c.disc(l.x0, l.y0, l.x1, l.y1, kBlack);
        c.disc(l.x0 + 1, l.y0 + 1, l.x1 - 1, l.y1 - 1, kDarkRed);
        c.disc(l.x0 + 1, l.y0 + 1, l.x1 - 2, l.y1 - 2, kRed);
        c.dot(l.x0 + 3, l.y0 + 2, kWhite);
        c.dot(l.x0 + 2, l.y0 + 3, kWhite);
        c.dot(l.x0 + 3, l.y0 + 3, kWhite);
    }
    for (const Box& w : kDigitWindows) {
        // Shadow on the yellow, then the window itself.
        c.hline(w.x0 + 1, w.x1 + 1, w.y1 + 1, kDarkRed);
        c.vline(w.x1 + 1, w.y0 + 1, w.y1 + 1, kDarkRed);
        c.frame(w.x0, w.y0, w.x1, w.y1, kBlack);
        c.fill(w.x0 + 1, w.y0 + 1, w.x1 - 1, w.y1 - 1, kDarkGrey);
    }
}

QImage blankFace() {
    QImage image(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
    image.fill(kRed);
    return image;
}

} // namespace

QImage drawNormalFace() {
    QImage image = blankFace();
    Canvas c(image);
    drawHousing(c);
    drawFlank(c, 3);
    drawFlank(c, mirrorX(3) - 30);
    drawBase(c);
    drawDisplayNormal(c);
    paintFigureEights(image, kDarkGrey);
    return image;
}

QImage drawJackpotFace() {
    QImage image = drawNormalFace();
    Canvas c(image);
    drawDisplayJackpot(c);
    paintFigureEights(image, kLightGrey);
    return image;
}

} // namespace karamerio::artwork
