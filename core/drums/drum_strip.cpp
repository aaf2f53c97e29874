#include "core/drums/drum_strip.h"

#include <string_view>

namespace karamerio {

namespace {

// One row a strip position, one character a segment in Segment order
// (upper-left, lower-left, top, middle, bottom, upper-right, lower-right):
// '.' dark, 'R' red, 'Y' yellow.
constexpr std::array<std::string_view, kStripLength> kStrip = {
    "RRR.RRR", //  0: 0 red
    "YYY.YYY", //  1: 0 yellow
    ".....RR", //  2: 1 red
    ".....YY", //  3: 1 yellow
    "YY.Y.YY", //  4: H yellow
    ".RRRRR.", //  5: 2 red
    ".YYYYY.", //  6: 2 yellow
    "YYYY...", //  7: F yellow
    "..RRRRR", //  8: 3 red
    "..YYYYY", //  9: 3 yellow
    "R..R.RR", // 10: 4 red
    "Y..Y.YY", // 11: 4 yellow
    "R.RRR.R", // 12: 5 red
    "Y.YYY.Y", // 13: 5 yellow
    "RRRRR.R", // 14: 6 red
    "YYYYY.Y", // 15: 6 yellow
    "R.R..RR", // 16: 7 red
    "Y.Y..YY", // 17: 7 yellow
    "RRRRRRR", // 18: 8 red
    "YYYYYYY", // 19: 8 yellow
    "R.RR.RR", // 20: 9 red
    "Y.YY.YY", // 21: 9 yellow
};

constexpr std::int16_t colourCode(char c) {
    return c == 'R' ? Red : c == 'Y' ? Yellow : Off;
}

} // namespace

void fillGlyphTable(DrumTables& tables) {
    for (int position = 0; position < kStripLength; ++position) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            tables.glyphTable[segment][position] = colourCode(kStrip[position][segment]);
        }
    }
}

} // namespace karamerio
