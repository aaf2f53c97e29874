/*
 * Rewrites one file with the form's current run each time a timer fires. claim() has to succeed
 * before start(), because write() itself checks neither the lock nor what the file already holds.
 * A failure flag carried from write to write keeps a lasting problem from being told every period.
 */
#include "app/run_recorder.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "app/command_line.h"
#include "core/saving/saved_run.h"
#include "files/run_file_io.h"
#include "windows/main/form1.h"

namespace karamerio {

namespace {

// Canonical paths see through links and relative names. They are empty for a missing file, so `a`
// must exist, or two missing files would compare equal.
bool sameFile(const QString& a, const QString& b) {
    return !b.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

// The lock's name is built from path_, the argument being moved from by then: path_ must stay
// declared before lock_.
RunRecorder::RunRecorder(Form1& form, QString path)
    : form_(form), path_(std::move(path)), lock_(path_ + QStringLiteral(".lock")),
      timer_(new QTimer(this)) {
    timer_->setInterval(kPeriodMilliseconds);
    connect(timer_, &QTimer::timeout, this, &RunRecorder::write);
    // Held as long as the program records, however long: only a lock whose
    // program has gone (a kill -9) is stale.
    lock_.setStaleLockTime(0);
}

std::string RunRecorder::claim(const QString& resumed) {
    const std::string name = escapedFileName(path_);
    if (QFileInfo::exists(path_) && !sameFile(path_, resumed)) {
        if (holdsRunFile(path_)) {
            return name +
                   ": holds a kept run, which --record would replace; to go on with it, use "
                   "--resume " +
                   name + " --record " + name;
        }
        return name +
               ": is there already, and --record writes only a new file or the run it goes on with";
    }
    if (const RunFileWrite writable = checkWritable(path_); !writable.ok()) {
        return name + ": " + writable.problem;
    }
    // Does not wait for the holder. Once taken, the lock lasts until this object is destroyed.
    if (!lock_.tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        lock_.getLockInfo(&pid, &host, &application);
        // Only LockFailedError means another holder; for other errors the lock file itself is
        // named.
        return lock_.error() == QLockFile::LockFailedError
                   ? name + ": is being recorded by another karamerio (process " +
                         std::to_string(pid) + ")"
                   : name + ": cannot lock it (" + escapedFileName(lock_.fileName()) + ")";
    }
    return {};
}

// The first write comes a full period later, not at once.
void RunRecorder::start() {
    timer_->start();
}

bool RunRecorder::write() {
    const std::unique_ptr<SavedRun> run = form_.currentRun();
    const RunFileWrite written = writeRunFile(path_, *run);
    if (!written.ok() && !failing_) {
        std::fprintf(stderr, "karamerio: %s: %s\n", escapedFileName(path_).c_str(),
                     written.problem.c_str());
        // Where the user looks while the window plays; the machine plays on.
        if (form_.isVisible() && box_ == nullptr) {
            box_ = new QMessageBox(QMessageBox::Warning, form_.windowTitle(),
                                   written.japaneseLines(path_), QMessageBox::Ok, &form_);
            // Closing deletes the box, which sets the QPointer box_ to null and lets a later
            // failure open a new one.
            box_->setAttribute(Qt::WA_DeleteOnClose);
            box_->open();
        }
    }
    // Of four writes that fail, fail, succeed and fail, the first and the fourth are told.
    failing_ = !written.ok();
    return written.ok();
}

} // namespace karamerio
