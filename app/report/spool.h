#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace karamerio {

// Text that has to wait for the end of the report, kept in an unnamed
// temporary file rather than in memory. What the file cannot take (none can
// be made, or its disk is full) waits in memory, after what it took: the
// file is written without a buffer, so a short write says exactly where the
// text that it lacks begins, and once one fails nothing more goes there.
class Spool {
public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void append(std::string_view text);
    // All of it, in order; the stream goes bad when what the file holds
    // cannot be read back.
    void copyTo(std::ostream& out);

private:
    int fd_;
    off_t stored_ = 0; // bytes in the file
    std::string memory_;
};

} // namespace karamerio
