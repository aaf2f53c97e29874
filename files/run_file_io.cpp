#include "files/run_file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karamerio {

namespace {

QString japaneseOf(const RunFileError& error) {
    switch (error.problem) {
    case RunFileProblem::None:
        return {};
    case RunFileProblem::Empty:
        return QStringLiteral("ファイルが空です。");
    case RunFileProblem::NotARunFile:
        return QStringLiteral("カラメリオの記録ファイルではありません。");
    case RunFileProblem::Truncated:
        return QStringLiteral("ファイルが途中で切れています。");
    case RunFileProblem::Damaged:
        return QStringLiteral("ファイルが壊れています（チェックサムが一致しません）。");
    case RunFileProblem::WrongLength:
        return QStringLiteral("ファイルが壊れています（見出しの長さより長いファイルです）。");
    case RunFileProblem::UnknownVersion:
        return QStringLiteral("形式 0 のファイルです。どの版のカラメリオも書かない形式です。");
    case RunFileProblem::NewerVersion:
        return QStringLiteral(
                   "新しい版のカラメリオで書かれたファイルです（形式 %1、この版は %2 まで）。")
            .arg(error.version)
            .arg(kRunFileVersion);
    case RunFileProblem::Contradiction:
        return QStringLiteral("記録の数値が互いに矛盾しています（%1）。")
            .arg(QString::fromStdString(error.detail));
    }
    return {};
}

// The system's text for an error, in English whatever the locale: standard
// error's lines are English, and Qt's own texts may be translated.
std::string systemError(int number) {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return c != locale_t{} ? std::string(::strerror_l(number, c))
                           : "error " + std::to_string(number);
}

// The same in the user's language, for a message box.
QString localError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// A file descriptor closed however the function leaves.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Reads up to `count` bytes, fewer only at the end: how many, or -1.
ssize_t readFully(int fd, char* data, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, data + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const char* data, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const ssize_t put = ::write(fd, data + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Opens a file of its own for reading, or says why not: anything but a
// regular file (a folder, a FIFO, a device) is refused before a byte is
// read. O_NONBLOCK: a FIFO that a writer opens meanwhile never holds it.
int openRegular(const QByteArray& name, RunFileRead& read) {
    const auto refuse = [&](std::string english, QString japanese) {
        read.ioProblem = std::move(english);
        read.ioJapanese = std::move(japanese);
        return -1;
    };
    const auto cannot = [&](int number) {
        return refuse("cannot read it: " + systemError(number),
                      QStringLiteral("ファイルを読めません（%1）。").arg(localError(number)));
    };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        return cannot(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse("is a directory", QStringLiteral("フォルダです。"));
    }
    const auto notRegular = [&] {
        return refuse("is not a regular file", QStringLiteral("普通のファイルではありません。"));
    };
    if (!S_ISREG(info.st_mode)) {
        return notRegular();
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return cannot(errno);
    }
    // What was opened, should the name have moved meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notRegular();
    }
    return fd;
}

RunFileWrite writeFailed(const std::string& english, const QString& japanese) {
    return {"cannot write it: " + english,
            QStringLiteral("書き込めませんでした（%1）。").arg(japanese)};
}

RunFileWrite writeFailed(int number) {
    return writeFailed(systemError(number), localError(number));
}

// The file a name stands for: a symbolic link's target is written, as an
// editor writes it, so that the link stays.
QByteArray targetOf(const QString& path) {
    const QFileInfo info(path);
    return QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
}

// A new file beside `target`, named after it with a suffix, made only if no
// file has that name (mode 0666 less the umask, as any new file).
int createBeside(const QByteArray& target, QByteArray& name) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int i = 0; i < 6; ++i) {
            name += kLetters[QRandomGenerator::global()->bounded(int{sizeof kLetters - 1})];
        }
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The folder's entry of a rename on the disk too.
void syncFolderOf(const QByteArray& target) {
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    const Descriptor dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) {
        ::fsync(dir.fd);
    }
}

} // namespace

std::string RunFileRead::problem() const {
    return ioProblem.empty() ? describe(error) : ioProblem;
}

QString RunFileRead::japaneseProblem() const {
    return ioProblem.empty() ? japaneseOf(error) : ioJapanese;
}

QString RunFileWrite::japaneseLines(const QString& path) const {
    return QStringLiteral("%1 に記録を保存できませんでした。\n%2").arg(path, japaneseProblem);
}

RunFileRead readRunFile(const QString& path) {
    RunFileRead read;
    const Descriptor file{openRegular(QFile::encodeName(path), read)};
    if (file.fd < 0) {
        return read;
    }
    struct stat info {};
    ::fstat(file.fd, &info);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The header first: the rest is read only when the header says it is
    // this file's length, and no byte more.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, kRunFileHeaderSize)),
                      '\0');
    const auto failedRead = [&](int number) {
        read.ioProblem = "cannot read it: " + systemError(number);
        read.ioJapanese = QStringLiteral("ファイルを読めません（%1）。").arg(localError(number));
        return std::move(read);
    };
    const ssize_t head = readFully(file.fd, bytes.data(), bytes.size());
    if (head < 0) {
        return failedRead(errno);
    }
    bytes.resize(static_cast<std::size_t>(head));
    read.error = checkRunFileHeader(bytes, size);
    if (read.error.problem == RunFileProblem::None) {
        read.error = checkSectionTable(size, [&](std::uint64_t at, char* into, std::size_t count) {
            return ::pread(file.fd, into, count, static_cast<off_t>(at)) ==
                   static_cast<ssize_t>(count);
        });
    }
    if (read.error.problem != RunFileProblem::None) {
        return read;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const auto wanted = bytes.size() - static_cast<std::size_t>(head);
    const ssize_t rest = readFully(file.fd, bytes.data() + head, wanted);
    if (rest < 0) {
        return failedRead(errno);
    }
    if (static_cast<std::size_t>(rest) != wanted) { // shortened as it was read
        read.error = {RunFileProblem::Truncated, {}, 0};
        return read;
    }
    auto run = std::make_unique<SavedRun>();
    read.error = decodeRun(bytes, *run);
    if (read.error.problem == RunFileProblem::None) {
        read.run = std::move(run);
    }
    return read;
}

RunFileWrite writeFileSafely(const QString& path, const std::string& bytes) {
    const QByteArray target = targetOf(path);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return writeFailed("is a directory", QStringLiteral("フォルダです"));
    }
    QByteArray name;
    Descriptor file{createBeside(target, name)};
    if (file.fd < 0) {
        return writeFailed(errno);
    }
    const auto failed = [&](int number) {
        ::unlink(name.constData());
        return writeFailed(number);
    };
    // The old file's permissions stay the file's.
    if (exists && S_ISREG(existing.st_mode) && ::fchmod(file.fd, existing.st_mode & 07777) != 0) {
        return failed(errno);
    }
    // On the disk before the name moves to it; a full disk may say so only
    // at fsync or close.
    if (!writeFully(file.fd, bytes.data(), bytes.size()) || ::fsync(file.fd) != 0) {
        return failed(errno);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
        return failed(errno);
    }
    if (::rename(name.constData(), target.constData()) != 0) {
        return failed(errno);
    }
    syncFolderOf(target);
    return {};
}

RunFileWrite writeRunFile(const QString& path, const SavedRun& run) {
    return writeFileSafely(path, encodeRun(run));
}

RunFileWrite checkWritable(const QString& path) {
    const QByteArray target = targetOf(path);
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return writeFailed("is a directory", QStringLiteral("フォルダです"));
    }
    QByteArray name;
    const Descriptor file{createBeside(target, name)};
    if (file.fd < 0) {
        return writeFailed(errno);
    }
    ::unlink(name.constData());
    return {};
}

bool holdsRunFile(const QString& path) {
    RunFileRead unused;
    const Descriptor file{openRegular(QFile::encodeName(path), unused)};
    if (file.fd < 0) {
        return false;
    }
    struct stat info {};
    ::fstat(file.fd, &info);
    std::string head(kRunFileHeaderSize, '\0');
    const ssize_t got = readFully(file.fd, head.data(), head.size());
    head.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    const RunFileProblem problem =
        checkRunFileHeader(head, static_cast<std::uint64_t>(info.st_size)).problem;
    return got > 0 && problem != RunFileProblem::NotARunFile && problem != RunFileProblem::Empty;
}

} // namespace karamerio
