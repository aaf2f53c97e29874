#pragma once

// Uniform values that make the machine draw what a test wants, and the draws
// of whole games, in the order composition takes them.

#include <cmath>
#include <vector>

namespace karamerio::testing {

// The uniform value u for which the draw scale * u, rounded, is `target`:
// u lies at target / scale, nudged until the product is exactly that value
// when the target is a half (so the halves-to-even rule is what decides).
inline double uFor(double scale, double target) {
    double u = target / scale;
    for (int i = 0; i < 64 && scale * u != target; ++i) {
        u = std::nextafter(u, scale * u < target ? 1.0 : 0.0);
    }
    return u;
}
inline double rDraw(int denominator, double r) {
    return uFor(denominator, r);
}
inline double digitDraw(double x) {
    return uFor(9.9, x);
}
inline double positionDraw(double x) {
    return uFor(21.9, x);
}

// A miss on 1, 2, 3 at the default settings, of the shortest length (the
// right drum's and the middle's stops at their least).
inline std::vector<double> missDraws() {
    return {rDraw(240, 200), digitDraw(1), positionDraw(2), digitDraw(3), 0.0, 0.0};
}

// A jackpot on `digit` at the default settings, of the shortest length.
inline std::vector<double> jackpotDraws(int digit) {
    return {rDraw(240, 3), digitDraw(digit), 0.0, 0.0};
}

} // namespace karamerio::testing
