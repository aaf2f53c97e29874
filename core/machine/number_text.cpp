/*
 * Turns numbers into text with a sign position in front, and fits such text into a field of fixed
 * width.
 */
#include "core/machine/number_text.h"

#include <cmath>
#include <cstdio>

namespace karamerio {

std::string numberText(std::int64_t value) {
    // Built from the magnitude as unsigned so that the most negative value
    // has a text too.
    const bool negative = value < 0;
    // Complement plus one negates modulo 2^64: -27 gives 27.
    std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    char digits[24];
    int n = 0;
    // The body runs before the test, so zero still yields one digit; digits come out lowest first.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text(1, negative ? '-' : ' ');
    while (n > 0) {
        text.push_back(digits[--n]);
    }
    return text;
}

std::string numberText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.7g", std::fabs(value));
    std::string_view digits(buffer);
    // 0.2 prints as "0.2" and becomes ".2"; zero prints as "0", without a point, and keeps its
    // digit.
    if (digits.starts_with("0.")) {
        digits.remove_prefix(1);
    }
    std::string text(1, std::signbit(value) && value != 0.0 ? '-' : ' ');
    text.append(digits);
    return text;
}

std::string fixedField(std::string_view text, std::size_t width) {
    if (text.size() >= width) {
        return std::string(text.substr(text.size() - width));
    }
    return std::string(width - text.size(), ' ').append(text);
}

} // namespace karamerio
