#pragma once

#include <QImage>
#include <QRgb>

#include <initializer_list>
#include <string_view>

namespace karamerio::artwork {

// One character of a sprite and the colour it stands for. Characters a
// sprite uses but its inks do not name (by convention '.') are left alone.
struct Ink {
    char key;
    QRgb colour;
};

// Pixel-exact drawing on an RGB image: no antialiasing, no blending, every
// pixel written is one of the colours passed in. Rectangles are inclusive
// of both corners; anything outside the image is clipped.
class Canvas {
public:
    explicit Canvas(QImage& image) : image_(image) {}

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QRgb at(int x, int y) const;

    void dot(int x, int y, QRgb colour);
    void fill(int x0, int y0, int x1, int y1, QRgb colour);
    void frame(int x0, int y0, int x1, int y1, QRgb colour);
    void hline(int x0, int x1, int y, QRgb colour) { fill(x0, y, x1, y, colour); }
    void vline(int x, int y0, int y1, QRgb colour) { fill(x, y0, x, y1, colour); }

    // A one-pixel edge: `light` along the top and left, `dark` along the
    // bottom and right.
    void bevel(int x0, int y0, int x1, int y1, QRgb light, QRgb dark);

    // The pixels of the box x0..x1, y0..y1 whose centres lie in the ellipse
    // inscribed in it.
    void disc(int x0, int y0, int x1, int y1, QRgb colour);
    static bool inDisc(int x0, int y0, int x1, int y1, int x, int y);

    // A dot every `step` pixels in both directions over the rectangle,
    // starting at its top-left corner; `stagger` shifts every other row of
    // dots by half a step.
    void dots(int x0, int y0, int x1, int y1, int step, QRgb colour, bool stagger = false);

    // Pixel art given as rows of characters, placed with its top-left at
    // (x, y); `mirror` flips it left to right.
    void sprite(int x, int y, std::initializer_list<std::string_view> rows,
                std::initializer_list<Ink> inks, bool mirror = false);

private:
    QImage& image_;
};

} // namespace karamerio::artwork
