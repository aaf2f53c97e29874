// The main window's part in keeping a run: what it hands to a run file, and
// going on with one.

#include <QLabel>
#include <QMessageBox>

#include <charconv>

#include "core/machine/number_text.h"
#include "core/saving/saved_run.h"
#include "core/statistics/run_statistics.h"
#include "files/run_file_io.h"
#include "windows/data/data_window.h"
#include "windows/main/face_view.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"
#include "windows/main/history_model.h"

namespace karamerio {

namespace {

// A counter's value from the text it shows (numberText's: a space or a
// minus sign, then the digits).
std::int64_t shownValue(const QLabel& label) {
    const QByteArray text = label.text().trimmed().toLatin1();
    std::int64_t value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

} // namespace

std::unique_ptr<SavedRun> Form1::currentRun() const {
    if (generator_ == nullptr) {
        return nullptr;
    }
    auto run = std::make_unique<SavedRun>();
    run->seed = generator_->startSeed();
    run->settings = machine_.settings;
    run->frameInterval = static_cast<std::int16_t>(Timer1->interval());
    run->state = machine_.state;
    run->display = machine_.drums;
    run->generator = generator_->engine();
    for (int k = 0; k < kCounterCount; ++k) {
        run->shownCounters[static_cast<std::size_t>(k)] = shownValue(*Label2[k]);
    }
    run->frames = frames_;
    run->history.assign(history_->entries().begin(), history_->entries().end());
    run->record = *statistics_;
    return run;
}

void Form1::resumeRun(const SavedRun& run) {
    if (generator_ == nullptr) {
        return;
    }
    generator_->resume(run.seed, run.generator);
    machine_.settings = run.settings;
    machine_.state = run.state;
    machine_.drums = run.display;
    frames_ = run.frames;
    *statistics_ = run.record;
    history_->replace(run.history);
    // Until the first game is composed the counters read as at start-up.
    for (int k = 0; k < kCounterCount; ++k) {
        Label2[k]->setText(run.state.totalGames == 0
                               ? QStringLiteral("0")
                               : QString::fromStdString(
                                     numberText(run.shownCounters[static_cast<std::size_t>(k)])));
    }
    Timer1->setInterval(run.frameInterval);
    face_->update();
    if (data_) {
        data_->refresh();
    }
}

bool Form1::saveRunTo(const QString& path) {
    const std::unique_ptr<SavedRun> run = currentRun();
    if (run == nullptr) {
        return false;
    }
    // The machine stands still while the file is written: nothing ticks on
    // this thread meanwhile, and the frames due are made up afterwards.
    const RunFileWrite written = writeRunFile(path, *run);
    if (!written.ok()) {
        QMessageBox::warning(data_ ? static_cast<QWidget*>(data_.get()) : this, windowTitle(),
                             written.japaneseLines(path));
        return false;
    }
    return true;
}

} // namespace karamerio
