#include "app/run_recorder.h"

#include <QTimer>

#include <cstdio>

#include "core/saving/saved_run.h"
#include "files/run_file_io.h"
#include "windows/main/form1.h"

namespace karamerio {

RunRecorder::RunRecorder(Form1& form, QString path)
    : form_(form), path_(std::move(path)), timer_(new QTimer(this)) {
    timer_->setInterval(kPeriodMilliseconds);
    connect(timer_, &QTimer::timeout, this, &RunRecorder::write);
}

void RunRecorder::start() {
    timer_->start();
}

bool RunRecorder::write() {
    const std::unique_ptr<SavedRun> run = form_.currentRun();
    const RunFileWrite written = writeRunFile(path_, *run);
    if (!written.ok() && !failing_) {
        std::fprintf(stderr, "karamerio: %s: %s\n", qPrintable(path_), written.problem.c_str());
    }
    failing_ = !written.ok();
    return written.ok();
}

} // namespace karamerio
