#include "app/standard_output.h"

#include <cstdio>
#include <iostream>

namespace karamerio {

bool outputWritten() {
    std::cout.flush();
    // std::cout writes through stdout's buffer: its last block fails only
    // when that is flushed.
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        std::fputs("karamerio: write error\n", stderr);
    }
    return written;
}

} // namespace karamerio
