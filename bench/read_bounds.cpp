// The memory and time reading takes, for a real run file and for what only
// looks like one: zeros, a 3 GB sparse file with and without a good header,
// a history count as large as the file, /dev/zero and a FIFO. Each read runs
// in a child process of its own, whose peak resident size (getrusage's) is
// set against a child that reads nothing, side by side in one run.
//
//   ./build/bench/bench/read_bounds [--games 1e7] [--dir DIR]

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "files/run_file_io.h"

using namespace karamerio;

namespace {

// One child's figures. The peak covers the child's whole resident size, memory shared with this
// process included, so it only means something once the baseline's peak is taken off.
struct Measured {
    long peakKilobytes = 0;
    double milliseconds = 0;
    std::string said;
};

// `path` read in a child; an empty path reads nothing (the baseline).
Measured measured(const QString& path) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string said = "read nothing";
        if (!path.isEmpty()) {
            const RunFileRead read = readRunFile(path);
            said = read.ok() ? "a run" : read.problem();
        }
        // The answer goes through the pipe because the child's memory is gone once it ends. _exit
        // then skips the stdio flush, so table rows still buffered at the fork are not printed a
        // second time.
        [[maybe_unused]] const ssize_t put = ::write(pipe[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    Measured result;
    char buffer[512];
    // Ends at read's 0, which comes only when no write end is open; hence the parent closes its
    // own copy first. Draining before wait4 also keeps a child with a long message from blocking
    // on a full pipe.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        result.said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Spans the fork, the read and the child's exit, so the baseline's time is the fixed cost in
    // every row.
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // wait4 fills usage for this child alone, so an earlier, larger child cannot raise the figure.
    // Linux gives ru_maxrss in kilobytes.
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

// A negative size keeps the length of `bytes`; otherwise the file is resized, and growing it adds
// zeros that take no disk blocks where the file system supports holes.
void writeBytes(const QString& path, const std::string& bytes, qint64 size = -1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        (size >= 0 && !file.resize(size))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Overwrites `count` bytes in place, lowest first: 0x0102 in two bytes becomes 02 01. The range
// must already exist in `bytes`.
void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t littleAt(const std::string& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Through unsigned char, a byte such as 0xFF counts as 255 even where char is signed.
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])}
                 << (8 * i);
    }
    return value;
}

// Puts the CRC-32 of everything before the last four bytes into those four. It has to follow every
// other edit, or the checksum no longer matches the content.
void reseal(std::string& bytes) {
    const std::size_t end = bytes.size() - 4;
    putLittle(bytes, end,
              crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                    static_cast<uInt>(end)),
              4);
}

// The real file with its history section padded to `size` bytes in all and
// its count of lines set to that size: a count no bytes can hold.
std::string paddedHistory(std::string bytes, std::size_t size) {
    // Sections start after the 20-byte header, each with a 4-byte tag and an 8-byte length. A
    // first section of 100 data bytes puts the next at 20 + 12 + 100 = 132. The walk relies on a
    // HIST section being there.
    std::size_t at = 20;
    while (bytes.compare(at, 4, "HIST") != 0) {
        at += 12 + static_cast<std::size_t>(littleAt(bytes, at + 4, 8));
    }
    // Unsigned, so `size` must not be below the present length.
    const std::size_t extra = size - bytes.size();
    // The section's length and the header's total at offset 12 grow by the same amount, so both
    // still agree with the file and only the count is false.
    putLittle(bytes, at + 4, littleAt(bytes, at + 4, 8) + extra, 8);
    putLittle(bytes, 12, littleAt(bytes, 12, 8) + extra, 8);
    putLittle(bytes, at + 12, size, 8);
    // The stored length already includes `extra`; taking it off gives the old end of the section,
    // where the zeros go in.
    const std::size_t historyEnd =
        at + 12 + static_cast<std::size_t>(littleAt(bytes, at + 4, 8)) - extra;
    bytes.insert(historyEnd, extra, '\0');
    reseal(bytes);
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    double games = 1e7;
    QString base = QDir::tempPath();
    // Options come in pairs: an unknown one is skipped with its value, and a last one without a
    // value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--games") {
            games = std::atof(argv[i + 1]);
        } else if (option == "--dir") {
            base = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    QTemporaryDir dir(base + QStringLiteral("/read_bounds-XXXXXX"));
    SavedRun run;
    MachineSettings settings;
    setDefaultSettings(settings);
    startRun(run, settings, 1);
    continueRun(run, static_cast<std::int64_t>(games), false);
    const std::string real = encodeRun(run);
    constexpr qint64 kThreeGigabytes = qint64{3} << 30;

    const QString realPath = dir.filePath(QStringLiteral("real.run"));
    writeBytes(realPath, real);
    writeBytes(dir.filePath(QStringLiteral("zeros.run")), std::string(real.size(), '\0'));
    writeBytes(dir.filePath(QStringLiteral("sparse.run")), {}, kThreeGigabytes);
    std::string header = real.substr(0, 20);
    // 24 is the 20-byte header plus the 4-byte checksum, so the stated length fits the file's real
    // size.
    putLittle(header, 12, static_cast<std::uint64_t>(kThreeGigabytes) - 24, 8);
    writeBytes(dir.filePath(QStringLiteral("header.run")), header, kThreeGigabytes);
    writeBytes(dir.filePath(QStringLiteral("count.run")), paddedHistory(real, 64u << 20));
    const QString fifo = dir.filePath(QStringLiteral("fifo.run"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);

    const Measured baseline = measured({});
    std::printf("a child that reads nothing: peak %ld kB\n", baseline.peakKilobytes);
    std::printf("%-44s %14s %12s %8s %10s  %s\n", "input", "size (bytes)", "peak (kB)", "x size",
                "time (ms)", "what it said");
    const struct {
        const char* name;
        QString path;
    } inputs[] = {
        {"a real run file", realPath},
        {"zeros, as long as the real file", dir.filePath(QStringLiteral("zeros.run"))},
        {"3 GB of zeros (sparse)", dir.filePath(QStringLiteral("sparse.run"))},
        {"3 GB of zeros behind a good header", dir.filePath(QStringLiteral("header.run"))},
        {"64 MB, its history count its length", dir.filePath(QStringLiteral("count.run"))},
        {"/dev/zero", QStringLiteral("/dev/zero")},
        {"a FIFO without a writer", fifo},
    };
    for (const auto& input : inputs) {
        struct stat info {};
        ::stat(QFile::encodeName(input.path).constData(), &info);
        const Measured m = measured(input.path);
        const long above = m.peakKilobytes - baseline.peakKilobytes;
        // Devices and FIFOs have no meaningful length; 0 makes the ratio print as "-". A sparse
        // file counts at its full apparent length.
        const double size = S_ISREG(info.st_mode) ? static_cast<double>(info.st_size) : 0;
        // 10240 kB above the baseline for a file of 10485760 bytes gives 1.000000, cut to
        // "1.0000".
        std::printf("%-44s %14.0f %12ld %8s %10.1f  %s\n", input.name, size, above,
                    size > 0 ? std::to_string(above * 1024.0 / size).substr(0, 6).c_str() : "-",
                    m.milliseconds, m.said.c_str());
    }
    return 0;
}
