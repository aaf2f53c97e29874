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

} // namespace

QImage drawIcon() {
    QImage image(kIconSize, kIconSize, QImage::Format_RGB32);
    Canvas c(image);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            c.dot(x, y, (x + y) % 2 == 0 ? kCyan : kIconWhite);
        }
    }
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
