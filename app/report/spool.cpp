#include "app/report/spool.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karamerio {

namespace {

// A file with no name in TMPDIR (or /tmp), gone with the program whatever
// happens; -1 when none can be made.
int unnamedFile() {
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && *folder != 0) {
        const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            return fd;
        }
    }
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return -1;
    }
    const int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    return fd;
}

} // namespace

Spool::Spool() : fd_(unnamedFile()) {}

Spool::~Spool() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void Spool::append(std::string_view text) {
    while (fd_ >= 0 && memory_.empty() && !text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        stored_ += written;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    memory_.append(text);
}

void Spool::copyTo(std::ostream& out) {
    std::array<char, 1 << 16> buffer;
    off_t offset = 0;
    while (fd_ >= 0 && offset < stored_) {
        const ssize_t read = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            // What was stored cannot be read back: the report would lack it.
            out.setstate(std::ios::badbit);
            return;
        }
        out.write(buffer.data(), read);
        offset += read;
    }
    out << memory_;
}

} // namespace karamerio
