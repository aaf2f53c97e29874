// The fuzzer's one input: a file's bytes, read as the program reads a run
// file. Whatever the reader accepts must be a run the machine can go on
// with: it writes back to the very same bytes (a file of an earlier version,
// to this version's bytes that do), passes the checks, plays on,
// and what it then saves reads back.
//
// A forger recomputes the checksum after an edit, so the bytes are read
// twice: as they are, and with the header's length and the checksum made
// right, which takes the fuzzer past the checksum into every section.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/saving/run_file.h"
#include "core/saving/saved_run.h"
#include "core/simulation/simulation.h"

namespace {

using namespace karamerio;

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "accepted run %s %s\n", what, detail.c_str());
    std::abort();
}

void littleInto(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The length and the checksum as a writer would have put them.
std::string sealed(std::string bytes) {
    if (bytes.size() < kRunFileHeaderSize + 4) {
        return bytes;
    }
    littleInto(bytes, 12, bytes.size() - kRunFileHeaderSize - 4, 8);
    const std::size_t end = bytes.size() - 4;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(end));
    littleInto(bytes, end, crc, 4);
    return bytes;
}

void check(const std::string& bytes) {
    auto run = std::make_unique<SavedRun>();
    if (decodeRun(bytes, *run).problem != RunFileProblem::None) {
        return;
    }
    // A file of this version writes back byte for byte; one of an earlier
    // version writes this version's, which then does.
    const std::string written = encodeRun(*run);
    if (bytes[8] == static_cast<char>(kRunFileVersion) ? written != bytes : [&] {
            auto reread = std::make_unique<SavedRun>();
            return decodeRun(written, *reread).problem != RunFileProblem::None ||
                   encodeRun(*reread) != written;
        }()) {
        broken("does not write back to the same bytes");
    }
    if (const std::string problem = contradictionIn(*run); !problem.empty()) {
        broken("fails the checks:", problem);
    }
    continueRun(*run, 40, true);
    auto again = std::make_unique<SavedRun>();
    const RunFileError error = decodeRun(encodeRun(*run), *again);
    if (error.problem != RunFileProblem::None) {
        broken("plays on into a file that is refused:", describe(error));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    const std::string resealed = sealed(bytes);
    if (resealed != bytes) {
        check(resealed);
    }
    return 0;
}
