/*
 * Draws simple pixel art into one shared image, without smoothing: each call overwrites pixels, so
 * later shapes cover earlier ones. Boxes are given by two corners that both belong to the shape.
 * Discs, dot patterns and sprites go through dot(), which drops points outside the image, so they
 * may hang over its edge.
 */
#include "tools/artwork/canvas.h"

#include <algorithm>

namespace karamerio::artwork {

QRgb Canvas::at(int x, int y) const {
    // Forces alpha to opaque; unlike dot(), there is no range check, so the point must lie inside
    // the image.
    return image_.pixel(x, y) | 0xff000000u;
}

void Canvas::dot(int x, int y, QRgb colour) {
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) {
        image_.setPixel(x, y, colour);
    }
}

void Canvas::fill(int x0, int y0, int x1, int y1, QRgb colour) {
    // Clamping the ends first keeps setPixel in range; reversed corners draw nothing.
    for (int y = std::max(y0, 0); y <= std::min(y1, image_.height() - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, image_.width() - 1); ++x) {
            image_.setPixel(x, y, colour);
        }
    }
}

void Canvas::frame(int x0, int y0, int x1, int y1, QRgb colour) {
    bevel(x0, y0, x1, y1, colour, colour);
}

void Canvas::bevel(int x0, int y0, int x1, int y1, QRgb light, QRgb dark) {
    hline(x0, x1, y0, light);
    vline(x0, y0, y1, light);
    // Starting one pixel in leaves the bottom-left corner light, as the top-right one is.
    hline(x0 + 1, x1, y1, dark);
    vline(x1, y0 + 1, y1, dark);
}

bool Canvas::inDisc(int x0, int y0, int x1, int y1, int x, int y) {
    // In units of half a pixel, so that every centre is a whole number and
    // the test is exact.
    const long rx = x1 - x0 + 1;
    const long ry = y1 - y0 + 1;
    // In a 5 by 5 box the corner gives dx = dy = -4, and 800 exceeds 625 + 104, so just the four
    // corners drop out.
    const long dx = 2L * (x - x0) + 1 - rx;
    const long dy = 2L * (y - y0) + 1 - ry;
    // dx^2/rx^2 + dy^2/ry^2 <= 1, with the rim let out by a little so that
    // small circles keep round shoulders instead of single-pixel tips.
    return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry + (rx * rx * ry * ry) / 6;
}

void Canvas::disc(int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (inDisc(x0, y0, x1, y1, x, y)) {
                dot(x, y, colour);
            }
        }
    }
}

void Canvas::dots(int x0, int y0, int x1, int y1, int step, QRgb colour, bool stagger) {
    // The step must be positive or the loops never end.
    for (int y = y0, row = 0; y <= y1; y += step, ++row) {
        const int shift = (stagger && row % 2 == 1) ? step / 2 : 0;
        for (int x = x0 + shift; x <= x1; x += step) {
            dot(x, y, colour);
        }
    }
}

void Canvas::sprite(int x, int y, std::initializer_list<std::string_view> rows,
                    std::initializer_list<Ink> inks, bool mirror) {
    int dy = 0;
    for (const std::string_view row : rows) {
        const int w = static_cast<int>(row.size());
        for (int dx = 0; dx < w; ++dx) {
            // Mirroring uses each row's own width, so rows of unequal length would not flip about
            // a common axis.
            const char key = row[static_cast<std::size_t>(mirror ? w - 1 - dx : dx)];
            for (const Ink& ink : inks) {
                // The first matching ink wins; a character without one leaves the pixel as it was.
                if (ink.key == key) {
                    dot(x + dx, y + dy, ink.colour);
                    break;
                }
            }
        }
        ++dy;
    }
}

} // namespace karamerio::artwork
