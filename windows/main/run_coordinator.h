#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/machine/machine.h"
#include "core/random/uniform_source.h"
#include "core/statistics/run_plan.h"
#include "core/statistics/run_statistics.h"

namespace karamerio {

class DataWindow;
class FrameTimer;
struct SavedRun;

// Coordinates the run the main window plays, with no window of its own: the
// machine and its generator, the timer that plays it and what holds it
// still, its pace, its record, the player's plan (and the stop on its
// lines), keeping and resuming it, and the data window's feed. The windows show what it says by signal.
class RunCoordinator : public QObject {
    Q_OBJECT
public:
    // `random` replaces the machine's own generator (tests); without it the
    // run seeds a Mersenne Twister from the clock. The machine is loaded and
    // the timer enabled at 1 ms; no tick runs before the event loop does.
    explicit RunCoordinator(UniformSource* random = nullptr, QObject* parent = nullptr);
    ~RunCoordinator() override;

    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    FrameTimer& timer() const { return *timer_; }
    const RunStatistics& statistics() const { return statistics_; }

    // One tick of the machine against the window that shows it.
    void playFrame(MachineWindow window);
    // A game the window has published: the record's O(1) step; with the
    // plan's stop on, the game that reaches a line pauses the machine.
    void record(const PlayedGame& game);

    // The player's plan: the data window edits it, a run file keeps it.
    const RunPlan& plan() const { return plan_; }
    void setPlan(const RunPlan& plan);

    // What holds the machine still on its frame: the pause, an open dialog,
    // the program ending. The timer runs only while nothing holds it.
    bool isPaused() const { return (holds_ & Paused) != 0; }
    bool isEnding() const { return ending_; }
    void togglePause();
    // Holds the machine for a dialog; false (and no hold) while one is
    // already open or the program ends, so at most one dialog opens at a time.
    bool holdForDialog();
    void releaseDialog();
    // Stops the machine for good; an open data window closes.
    void end();

    // The milliseconds between frames: the timer's, and the data window's
    // pace. The one way to re-time the run.
    int frameInterval() const;
    void setFrameInterval(int milliseconds);
    // Confirmed settings take effect: the speed becomes the pace (a new
    // schedule from now) and the data window reads the settings again.
    void applySettings();

    // A fresh run: the machine as at start-up with the settings kept, the
    // record emptied; the next frame starts a new game. The drums are told.
    void startFresh(DrumSurface& drums);

    // Whether the run can be kept: only one of the program's own generator.
    bool canKeep() const { return generator_ != nullptr; }
    // The run as a file keeps it, with what the window shows of it; null
    // when it cannot be kept.
    std::unique_ptr<SavedRun> currentRun(const std::array<std::int64_t, kCounterCount>& shown,
                                         std::vector<HistoryEntry> history) const;
    // Goes on with a kept run from the frame it stood on, at its pace; false
    // (and nothing changed) when this run cannot take one.
    bool resume(const SavedRun& run);

    // The data window reads this run from now on: its pause, its pace and
    // its record; its pause button holds the machine.
    void feed(DataWindow& data);

Q_SIGNALS:
    void pausedChanged(bool paused);
    void planChanged(const RunPlan& plan);
    void paceChanged(int milliseconds);
    // The record or the settings changed other than by a game: reset,
    // resume.
    void recordReplaced();
    void ending();

private:
    enum Hold : unsigned { DialogOpen = 1u << 0, Paused = 1u << 1 };
    void hold(Hold reason, bool held);

    MersenneUniform ownRandom_;
    UniformSource* random_;
    MersenneUniform* generator_; // random_ when it is a Mersenne Twister, else null
    Machine machine_;
    RunStatistics statistics_;
    RunPlan plan_;
    // The ticks the composed games take to their end: the empty frame 0 of
    // the first tick, then each game's frame count.
    std::int64_t frames_ = 1;
    FrameTimer* timer_;
    unsigned holds_ = 0;
    bool ending_ = false;
};

} // namespace karamerio
