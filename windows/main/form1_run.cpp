// The main window's part in keeping a run: what it hands to a run file, and
// going on with one.

#include <QLabel>
#include <QMessageBox>

#include <charconv>

#include "core/machine/number_text.h"
#include "core/saving/saved_run.h"
#include "files/run_file_io.h"
#include "windows/data/data_window.h"
#include "windows/main/face_view.h"
#include "windows/main/form1.h"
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
    std::array<std::int64_t, kCounterCount> shown{};
    for (int k = 0; k < kCounterCount; ++k) {
        shown[static_cast<std::size_t>(k)] = shownValue(*Label2[k]);
    }
    return run_->currentRun(
        shown, std::vector<HistoryEntry>(history_->entries().begin(), history_->entries().end()));
}

void Form1::resumeRun(const SavedRun& run) {
    if (!run_->resume(run)) {
        return;
    }
    history_->replace(run.history);
    // Until the first game is composed the counters read as at start-up.
    for (int k = 0; k < kCounterCount; ++k) {
        Label2[k]->setText(run.state.totalGames == 0
                               ? QStringLiteral("0")
                               : QString::fromStdString(
                                     numberText(run.shownCounters[static_cast<std::size_t>(k)])));
    }
    face_->update();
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
