/*
 * Scans the process's status text line by line until a line's whole name, up to the colon,
 * matches.
 */
#include "tests/support/resident_size.h"

#include <fstream>
#include <string>

namespace karamerio::testing {

long statusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // "VmRSS:     12345 kB"
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
            line[field.size()] == ':') {
            // stol skips the blanks after the colon and stops before "kB", giving 12345 here.
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

} // namespace karamerio::testing
