#include "core/drums/start_lottery.h"

#include <cmath>

#include "core/drums/drum_strip.h"

namespace karamerio {

namespace {

// x rounded to the nearest integer, halves to even, then wrapped: `wrapsTo0`
// (the value just past the top) becomes 0.
std::int16_t roundedDraw(UniformSource& random, double scale, int wrapsTo0) {
    const int x = static_cast<int>(std::nearbyint(scale * random.next()));
    return static_cast<std::int16_t>(x == wrapsTo0 ? 0 : x);
}

} // namespace

std::int16_t drawDigit(UniformSource& random) {
    return roundedDraw(random, 9.9, 10);
}

std::int16_t drawPosition(UniformSource& random) {
    return roundedDraw(random, 21.9, 22);
}

LotteryResult drawStartLottery(const MachineSettings& settings, UniformSource& random) {
    const double denominator = settings.jackpotDenominator;
    const double r = std::nearbyint(denominator * random.next());
    const float threshold =
        static_cast<float>(denominator * static_cast<double>(settings.reachProbability));

    if (r == kJackpotNumber) {
        const std::int16_t d = drawDigit(random);
        return {LotteryOutcome::Jackpot, d, digitToPosition(d), d};
    }
    if (r < static_cast<double>(threshold)) {
        const std::int16_t d = drawDigit(random);
        std::int16_t m = drawPosition(random);
        if (m == digitToPosition(d)) {
            ++m; // the yellow glyph of the same digit, never the red one
        }
        return {LotteryOutcome::Reach, d, m, d};
    }
    const std::int16_t left = drawDigit(random);
    const std::int16_t middle = drawPosition(random);
    std::int16_t right = drawDigit(random);
    if (right == left) {
        right = static_cast<std::int16_t>((right + 1) % 10);
    }
    return {LotteryOutcome::Miss, left, middle, right};
}

} // namespace karamerio
