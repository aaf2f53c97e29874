/*
 * Plays the machine one tick per playFrame() call and keeps the frame count, record and plan that
 * go with it. Pause and dialog are separate bits of holds_, and hold() turns them into the timer's
 * state; end() overrules both. Changes go out as signals, which feed() connects to the data
 * window, and its edits come back through the same setters.
 */
#include "windows/main/run_coordinator.h"

#include "core/saving/saved_run.h"
#include "windows/data/data_window.h"
#include "windows/main/frame_timer.h"

namespace karamerio {

RunCoordinator::RunCoordinator(UniformSource* random, QObject* parent)
    : QObject(parent), random_(random != nullptr ? random : &ownRandom_),
      generator_(dynamic_cast<MersenneUniform*>(random_)), timer_(new FrameTimer(this)) {
    // A generator passed in keeps the seed it came with.
    if (random_ == &ownRandom_) {
        ownRandom_.seedFromClock();
    }
    machine_.drums.face = Face::Normal;
    loadMachine(machine_); // tables, colours, defaults, step table, counters
    timer_->setInterval(1);
    timer_->setEnabled(true);
}

RunCoordinator::~RunCoordinator() = default;

void RunCoordinator::playFrame(MachineWindow window) {
    // A tick that composes a game adds its frames to the run's.
    const bool composes = machine_.state.scriptFinished;
    runTick(machine_, *random_, window);
    if (composes) {
        frames_ += machine_.state.frameCount;
    }
}

void RunCoordinator::record(const PlayedGame& game) {
    const std::int64_t before = statistics_.balance();
    statistics_.record(game);
    // togglePause() would release a machine already paused, hence the isPaused() test. The balance
    // is taken on both sides of the game because a crossing needs the two values.
    if (plan_.stopOnLine && !isPaused() && lineCrossed(plan_, before, statistics_.balance())) {
        togglePause();
    }
}

void RunCoordinator::setPlan(const RunPlan& plan) {
    // An equal plan emits nothing, which ends the round trip between planEdited and the data
    // window's setPlan.
    if (plan != plan_) {
        plan_ = plan;
        Q_EMIT planChanged(plan_);
    }
}

// Each reason has its own bit, so releasing one keeps the other: paused with a dialog open is 3,
// closing the dialog leaves 2, and the timer stays off.
void RunCoordinator::hold(Hold reason, bool held) {
    holds_ = held ? holds_ | reason : holds_ & ~reason;
    timer_->setEnabled(holds_ == 0 && !ending_);
}

void RunCoordinator::togglePause() {
    hold(Paused, !isPaused());
    Q_EMIT pausedChanged(isPaused());
}

bool RunCoordinator::holdForDialog() {
    if ((holds_ & DialogOpen) != 0 || ending_) {
        return false;
    }
    hold(DialogOpen, true);
    return true;
}

void RunCoordinator::releaseDialog() {
    hold(DialogOpen, false);
}

void RunCoordinator::end() {
    ending_ = true;
    timer_->setEnabled(false); // for good: nothing releases it
    Q_EMIT ending();
}

int RunCoordinator::frameInterval() const {
    return timer_->interval();
}

void RunCoordinator::setFrameInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
    // Sent even when the pace is unchanged; applySettings() relies on that.
    Q_EMIT paceChanged(timer_->interval());
}

void RunCoordinator::applySettings() {
    // The data window's new pace also makes it read the settings again.
    setFrameInterval(machine_.settings.speedInterval);
}

// The plan, the pace and a pause stay as they are.
void RunCoordinator::startFresh(DrumSurface& drums) {
    resetRun(machine_, drums);
    statistics_.clear();
    frames_ = 0; // the next tick composes, with no empty frame before it
    Q_EMIT recordReplaced();
}

std::unique_ptr<SavedRun>
RunCoordinator::currentRun(const std::array<std::int64_t, kCounterCount>& shown,
                           std::vector<HistoryEntry> history) const {
    // A run can only be continued from a generator whose state can be stored, and generator_ is
    // null for any other source.
    if (generator_ == nullptr) {
        return nullptr;
    }
    auto run = std::make_unique<SavedRun>();
    run->seed = generator_->startSeed();
    run->settings = machine_.settings;
    run->frameInterval = static_cast<std::int16_t>(frameInterval());
    run->state = machine_.state;
    run->display = machine_.drums;
    run->generator = generator_->engine();
    run->shownCounters = shown;
    run->frames = frames_;
    run->history = std::move(history);
    run->record = statistics_;
    run->plan = plan_;
    return run;
}

bool RunCoordinator::resume(const SavedRun& run) {
    if (generator_ == nullptr) {
        return false;
    }
    generator_->resume(run.seed, run.generator);
    machine_.settings = run.settings;
    machine_.state = run.state;
    machine_.drums = run.display;
    frames_ = run.frames;
    statistics_ = run.record;
    // The setters emit signals, so they come after the members are in place: whoever reads the run
    // in answer finds the resumed one.
    setPlan(run.plan);
    setFrameInterval(run.frameInterval);
    Q_EMIT recordReplaced();
    return true;
}

// Hands over the present state first, since the signals only tell of later changes. Call it once
// per window: a second call would connect pauseToggled twice, and one press would pause and
// release at once.
void RunCoordinator::feed(DataWindow& data) {
    data.setPaused(isPaused());
    data.setFrameInterval(frameInterval());
    data.setPlan(plan_);
    connect(this, &RunCoordinator::pausedChanged, &data, &DataWindow::setPaused);
    connect(this, &RunCoordinator::planChanged, &data, &DataWindow::setPlan);
    connect(&data, &DataWindow::planEdited, this, &RunCoordinator::setPlan);
    connect(this, &RunCoordinator::paceChanged, &data, &DataWindow::setFrameInterval);
    connect(this, &RunCoordinator::recordReplaced, &data, &DataWindow::refresh);
    connect(this, &RunCoordinator::ending, &data, &DataWindow::close);
    connect(&data, &DataWindow::pauseToggled, this, &RunCoordinator::togglePause);
}

} // namespace karamerio
