/*
 * Derives a seed from the system clock's nanosecond count and passes it through seed(), which also
 * records it.
 */
#include "core/random/uniform_source.h"

#include <chrono>

namespace karamerio {

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void MersenneUniform::seedFromClock() {
    seed(clockSeed());
}

} // namespace karamerio
