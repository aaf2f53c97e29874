#pragma once

#include <QRect>
#include <QSize>

namespace karamerio {

// The outer frame a layout of the data window would like, and the least it
// still reads well in.
struct FrameSizes {
    QSize wanted;
    QSize least;
};

// Where the data window goes, and whether in its compact layout.
struct Placement {
    QRect frame;
    bool compact = false;
};

// Where the data window goes beside the main window (`main`, its outer
// frame), all rectangles outer frames inside the screen's available area:
//  - the stacked layout (`stacked`) at its wanted size to the main window's
//    right, else below, left or above it, wherever it fits whole;
//  - else the stacked layout shrunk, no less than its least size, into the
//    first of those sides that holds it;
//  - else the compact layout (`compact`) beside the main window, or beside
//    the part of it that must stay in view (`keep`: the face and the
//    counters; the history beside them may be covered): the first side that
//    holds its wanted size, else the side that holds the most of it;
//  - where no side holds even the compact layout's least size, the compact
//    layout takes what the available area gives, against its edge farther
//    from the main window's middle.
// The result is always inside `available`.
Placement placeBeside(const QRect& main, const QRect& keep, const QRect& available,
                      const FrameSizes& stacked, const FrameSizes& compact);

} // namespace karamerio
