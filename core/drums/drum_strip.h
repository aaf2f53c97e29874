#pragma once

#include <array>
#include <cstdint>

namespace karamerio {

// The seven strokes of a drum, in the order every drum's line array uses.
enum Segment : int {
    UpperLeft = 0,
    LowerLeft = 1,
    TopBar = 2,
    MiddleBar = 3,
    BottomBar = 4,
    UpperRight = 5,
    LowerRight = 6,
};
inline constexpr int kSegmentCount = 7;

// The three drums, left to right.
enum class Drum : int { Left = 0, Middle = 1, Right = 2 };
inline constexpr int kDrumCount = 3;

// The circular strip: the ten digits in red and in yellow, plus a yellow H
// (position 4) and a yellow F (position 7).
inline constexpr int kStripLength = 22;

enum SegmentColour : std::int16_t { Off = 0, Red = 1, Yellow = 2 };

using GlyphTable = std::array<std::array<std::int16_t, kStripLength>, kSegmentCount>;
using ColourTable = std::array<std::uint32_t, 3>;

// Colours in the 0x00BBGGRR layout: blue in the high byte, red in the low one.
inline constexpr ColourTable kSegmentColours = {0x000000, 0x0000FF, 0x00FFFF};

// The tables the drums are drawn from. They belong to the machine and are
// filled once while the main window loads.
struct DrumTables {
    GlyphTable glyphTable{};   // [segment][strip position] -> SegmentColour
    ColourTable colourTable{}; // [SegmentColour] -> 0x00BBGGRR
};

// Writes all 7 x 22 entries of the glyph table.
void fillGlyphTable(DrumTables& tables);

// The strip position of a digit's red glyph: 0, 2, 5, 8, 10, ..., 20.
// The yellow glyph of the same digit sits one position after it.
constexpr std::int16_t digitToPosition(int digit) {
    if (digit == 0) {
        return 0;
    }
    if (digit == 1) {
        return 2;
    }
    if (digit == 2) {
        return 5;
    }
    return static_cast<std::int16_t>(2 * digit + 2);
}

} // namespace karamerio
