#pragma once

#include <QString>

#include <memory>
#include <string>

#include "core/saving/run_file.h"

namespace karamerio {

// A run file read from disk: the run, or what is wrong with the file.
struct RunFileRead {
    std::unique_ptr<SavedRun> run;
    RunFileError error;    // a problem of the file's bytes
    std::string ioProblem; // or one of reading it (a folder, no permission)
    QString ioJapanese;    // the same, for a message box
    bool ok() const { return run != nullptr; }
    // The one line for standard error, after "karamerio: FILE: ".
    std::string problem() const;
    // The same for a message box, in Japanese.
    QString japaneseProblem() const;
};

// Reads `path`; the file is only read, never changed. Nothing but a regular
// file is opened for reading (a FIFO or a device is refused unread), and no
// more is read than the header, checked against the file's size, promises.
RunFileRead readRunFile(const QString& path);

// What a write that failed says, and in Japanese for a message box.
struct RunFileWrite {
    std::string problem; // empty when written
    QString japaneseProblem;
    bool ok() const { return problem.empty(); }
    // What a message box says of it: the run not kept in `path`, and why.
    QString japaneseLines(const QString& path) const;
};

// Writes `bytes` to `path` safely: to a new file beside it, flushed to the
// disk, then renamed over it, so that a crash at any moment leaves the old
// file or the new one whole, never a part of either. A failure says what
// the system said (in English, for standard error).
RunFileWrite writeFileSafely(const QString& path, const std::string& bytes);

// A saved run written as a run file.
RunFileWrite writeRunFile(const QString& path, const SavedRun& run);

// Whether a file could be written at `path` now: a new file made beside it
// and removed again. Asked before a long run, so that the run is not played
// for a file that cannot be kept.
RunFileWrite checkWritable(const QString& path);

// Whether `path` holds a run file (its magic, whatever the rest): the
// first bytes of a regular file only.
bool holdsRunFile(const QString& path);

} // namespace karamerio
