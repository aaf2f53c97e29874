#pragma once

#include <array>

#include "core/drums/drum_strip.h"

namespace karamerio {

// Where the 21 strokes of the drums lie on the machine face, in twips from the
// top-left corner of the main window's client area. The uprights lean: their
// upper end lies 30 twips (2 px) right of the lower. The three drums are not
// exact copies of one another.

struct StrokeEnds {
    int x1, y1, x2, y2;
};

inline constexpr int kStrokeWidthPx = 4;

// [drum][segment]: Line1 (left), Line2 (middle), Line3 (right).
inline constexpr std::array<std::array<StrokeEnds, kSegmentCount>, kDrumCount> kStrokeTwips = {{
    {{
        {1020, 1200, 1050, 990},
        {990, 1470, 1020, 1260},
        {1110, 960, 1350, 960},
        {1080, 1230, 1290, 1230},
        {1020, 1530, 1260, 1530},
        {1320, 1230, 1350, 1020},
        {1290, 1500, 1320, 1290},
    }},
    {{
        {1770, 1200, 1800, 990},
        {1740, 1470, 1770, 1260},
        {1860, 960, 2070, 960},
        {1800, 1230, 2010, 1230},
        {1770, 1530, 2010, 1530},
        {2070, 1200, 2100, 1020},
        {2040, 1500, 2070, 1260},
    }},
    {{
        {2550, 990, 2520, 1230},
        {2520, 1260, 2490, 1500},
        {2820, 960, 2580, 960},
        {2760, 1230, 2550, 1230},
        {2730, 1530, 2490, 1530},
        {2850, 1020, 2820, 1200},
        {2820, 1260, 2790, 1500},
    }},
}};

} // namespace karamerio
