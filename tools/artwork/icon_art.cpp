#include "tools/artwork/icon_art.h"

#include "tools/artwork/canvas.h"
#include "tools/artwork/palette.h"

#include <array>
#include <string_view>

namespace karamerio::artwork {

namespace {

constexpr QRgb kIconBlack = kIconColours[0];
constexpr QRgb kIconDarkRed = kIconColours[1];
constexpr QRgb kIconRed = kIconColours[9];
constexpr QRgb kIconYellow = kIconColours[11];
constexpr QRgb kIconWhite = kIconColours[15];

// A 3 x 5 pixel font, just the letters the icon needs.
struct Glyph {
    char letter;
    std::array<std::string_view, 5> rows;
};

constexpr std::array<Glyph, 5> kFont = {{
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
}};

void drawText(Canvas& c, int x, int y, std::string_view text) {
    for (const char letter : text) {
        for (const Glyph& g : kFont) {
            if (g.letter != letter) {
                continue;
            }
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] ==
                        '#') {
                        c.dot(x + col, y + row, kIconBlack);
                    }
                }
            }
        }
        x += 4;
    }
}

void seven(Canvas& c, int x, int y) {
    c.sprite(x, y,
             {
                 "rrrrrrrr.",
                 "rrrrrrrrd",
                 ".ddddrrrd",
                 ".....rrd.",
                 "....rrrd.",
                 "....rrd..",
                 "...rrrd..",
                 "...rrd...",
                 "..rrrd...",
                 "..rrrd...",
                 "..rrrd...",
                 "..rrrd...",
                 "..rrrd...",
                 "...ddd...",
             },
             {{'r', kIconRed}, {'d', kIconDarkRed}});
}

// The dithered ground every size shares: cyan and white alternating.
void ground(Canvas& c) {
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            c.dot(x, y, (x + y) % 2 == 0 ? kCyan : kIconWhite);
        }
    }
}

// The small sizes' sevens: the large one's stroke and shadow with fewer
// pixels, so that each stays a seven rather than a blur of red.
void smallSeven(Canvas& c, int x, int y) {
    c.sprite(x, y,
             {
                 "rrrrr.",
                 "rrrrrd",
                 ".ddrrd",
                 "...rrd",
                 "..rrd.",
                 "..rrd.",
                 ".rrd..",
                 ".rrd..",
                 ".rrd..",
                 "..dd..",
             },
             {{'r', kIconRed}, {'d', kIconDarkRed}});
}

void tinySeven(Canvas& c, int x, int y) {
    c.sprite(x, y,
             {
                 "rrrr",
                 "rrrr",
                 "..rr",
                 ".rrd",
                 ".rr.",
                 ".rr.",
                 ".dd.",
             },
             {{'r', kIconRed}, {'d', kIconDarkRed}});
}

// The sparkle at the end of the bar, five pixels across or three.
void sparkle(Canvas& c, int x, int y, bool small) {
    if (small) {
        c.sprite(x, y, {".y.", "ywy", ".y."}, {{'y', kIconYellow}, {'w', kIconWhite}});
    } else {
        c.sprite(x, y, {"..y..", ".yyy.", "yywyy", ".yyy.", "..y.."},
                 {{'y', kIconYellow}, {'w', kIconWhite}});
    }
}

} // namespace

QImage drawSmallIcon(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    Canvas c(image);
    ground(c);
    // The lettering needs 24 pixels across and more than a third of the
    // height: the small sizes keep the bar, the sparkle and the sevens.
    if (size >= 22) {
        const int gap = size >= 24 ? 2 : 1;
        c.fill(2, 2, size - 8, 3, kIconBlack);
        sparkle(c, size - 6, 1, false);
        for (int k = 0; k < 3; ++k) {
            smallSeven(c, 1 + k * (6 + gap), size >= 24 ? 9 : 7);
        }
    } else {
        c.fill(1, 2, 10, 3, kIconBlack);
        sparkle(c, 12, 1, true);
        for (int k = 0; k < 3; ++k) {
            tinySeven(c, 1 + k * 5, 7);
        }
    }
    return image;
}

QImage drawIcon() {
    QImage image(kIconSize, kIconSize, QImage::Format_RGB32);
    Canvas c(image);
    ground(c);
    c.fill(2, 2, 23, 4, kIconBlack);
    c.sprite(24, 1,
             {
                 "...y...",
                 "..yyy..",
                 "yyywyyy",
                 "..yyy..",
                 "...y...",
             },
             {{'y', kIconYellow}, {'w', kIconWhite}});
    for (const int x : {2, 12, 22}) {
        seven(c, x, 8);
    }
    drawText(c, 5, 25, "KARAME");
    return image;
}

} // namespace karamerio::artwork
