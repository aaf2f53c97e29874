/*
 * Seeds the generator with the nanoseconds the system clock has counted since its epoch.
 */
#include "core/machine/uniform_source.h"

#include <chrono>

namespace karamerio {

void MersenneUniform::seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

} // namespace karamerio
