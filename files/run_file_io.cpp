#include "files/run_file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace

std::string RunFileRead::problem() const {
    return ioProblem.empty() ? describe(error) : ioProblem;
}

QString RunFileRead::japaneseProblem() const {
    return ioProblem.empty() ? japaneseOf(error)
                             : QStringLiteral("ファイルを読めません（%1）。")
                                   .arg(QString::fromStdString(ioProblem));
}

RunFileRead readRunFile(const QString& path) {
    RunFileRead read;
    const QFileInfo info(path);
    if (info.isDir()) {
        read.ioProblem = "is a directory";
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.ioProblem = "cannot read it: " + file.errorString().toStdString();
        return read;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.ioProblem = "cannot read it: " + file.errorString().toStdString();
        return read;
    }
    auto run = std::make_unique<SavedRun>();
    read.error = decodeRun(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *run);
    if (read.error.problem == RunFileProblem::None) {
        read.run = std::move(run);
    }
    return read;
}

RunFileWrite writeFileSafely(const QString& path, const std::string& bytes) {
    RunFileWrite result;
    QSaveFile file(path);
    const auto failed = [&](const QString& what) {
        result.problem = "cannot write it: " + what.toStdString();
        result.japaneseProblem = QStringLiteral("書き込めませんでした（%1）。").arg(what);
        file.cancelWriting();
        return result;
    };
    if (QFileInfo(path).isDir()) {
        return failed(QStringLiteral("is a directory"));
    }
    if (!file.open(QIODevice::WriteOnly)) {
        return failed(file.errorString());
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        return failed(file.errorString());
    }
    // On the disk before the name moves to it.
    if (::fsync(file.handle()) != 0) {
        return failed(QStringLiteral("fsync failed"));
    }
    if (!file.commit()) {
        return failed(file.errorString());
    }
    return result;
}

RunFileWrite writeRunFile(const QString& path, const SavedRun& run) {
    return writeFileSafely(path, encodeRun(run));
}

} // namespace karamerio
