#pragma once

#include <string_view>

namespace karamerio::testing {

// A size field of /proc/self/status in KiB ("VmRSS", "VmHWM", ...), or 0
// where it cannot be read.
long statusKiB(std::string_view field);

// The process's resident memory in KiB (VmRSS).
inline long residentKiB() {
    return statusKiB("VmRSS");
}

} // namespace karamerio::testing
