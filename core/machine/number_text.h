#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karamerio {

// Numbers as the machine writes them: one space in the sign position of a
// number that is zero or positive, a minus sign otherwise; no grouping and no
// fixed width. 0 -> " 0", 1234 -> " 1234", -27 -> "-27".
std::string numberText(std::int64_t value);

// The same for a real: at most 7 significant digits, no trailing zeros, no
// decimal point for a whole number, no 0 before the point below 1.
// 18.5 -> " 18.5", 0.2f -> " .2", 10.0 -> " 10".
std::string numberText(double value);

// The last `width` characters of `spaces + text`, where spaces is enough
// padding to fill the width: a number right-aligned in a fixed field, losing
// its leading digits when it is too long.
std::string fixedField(std::string_view text, std::size_t width);

} // namespace karamerio
