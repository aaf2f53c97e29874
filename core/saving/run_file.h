#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/saving/saved_run.h"

namespace karamerio {

// A run file: a saved run as bytes (docs/run-file.md describes
// the layout). Little-endian throughout:
//
//   magic    8 bytes  89 'K' 'R' 'M' 0D 0A 1A 0A
//   version  u32      3 (2 for a run whose plan is unused)
//   length   u64      bytes of the sections that follow
//   sections          tag (4 ASCII letters), u64 length, content; in
//                     versions 1 and 2: SETS MACH FACE RAND SHOW HIST RECD
//                     (below); version 3: those, then PLAN (the player's plan)
//   checksum u32      CRC-32 (zlib's) of every byte before it
//
// A later version keeps the magic, the version, the length and the
// checksum where they are, so that it can read every earlier version and
// an earlier one can tell that a file is newer than itself.
// Version 2 added each stretch of settings' jackpots and the odds of the
// stretches merged in a long run at the end of RECD; version 3 the player's
// plan in PLAN. A run is written in the earliest version that holds it:
// version 2 while its plan is unused, so that a reader of version 2 reads it.
inline constexpr std::uint32_t kRunFileVersion = 3;

enum class RunFileProblem {
    None,
    Empty,
    NotARunFile,    // the magic is not there: a picture, a text, anything else
    Truncated,      // shorter than its length says
    Damaged,        // the checksum does not match
    WrongLength,    // bytes beyond the end its header gives
    UnknownVersion, // version 0, which no version writes
    NewerVersion,   // written by a later version of the program
    Contradiction,  // well formed, but its numbers contradict each other
};

struct RunFileError {
    RunFileProblem problem = RunFileProblem::None;
    std::string detail;        // for a contradiction: what contradicts what
    std::uint32_t version = 0; // for a newer version: the file's
};

// The one line that says what is wrong, in English, for standard error.
std::string describe(const RunFileError& error);

std::string encodeRun(const SavedRun& run);

// The magic, the version and the length: what a reader reads first.
inline constexpr std::size_t kRunFileHeaderSize = 20;

// What the first bytes of a file (up to kRunFileHeaderSize of them) say of
// it, given its size: its magic, and its length against the size. No
// problem when the rest is worth reading, which is then exactly the bytes
// the header gives; decodeRun checks the rest.
RunFileError checkRunFileHeader(std::string_view head, std::uint64_t fileSize);

// Reads `count` bytes of the file at `at` into `into`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t at, char* into, std::size_t count)>;

// Next, of a file whose header passed: this version's sections, their tags
// in order and their lengths within the file, read from the twelve bytes
// that open each section, before anything is read of their contents. So
// junk after a good header (a sparse file, a device's zeros) ends at the
// first section, whatever its length.
RunFileError checkSectionTable(std::uint64_t fileSize, const ReadAt& readAt);

// Reads a run from a file's bytes. On any problem `run` is left in an
// unspecified state and the error says why; nothing in the bytes is ever
// used but as a number of the run.
RunFileError decodeRun(std::string_view bytes, SavedRun& run);

} // namespace karamerio
