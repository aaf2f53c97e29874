#pragma once

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <memory>

#include "core/machine/machine.h"
#include "core/random/uniform_source.h"

class QAction;
class QLabel;

namespace karamerio {

class DataWindow;
struct SavedRun;
class FaceView;
class RunStatistics;
class CloseRequestFilter;
class FrameTimer;
class HistoryModel;
class HistoryView;
class WindowCommands;
class WindowGeometry;

// The main window: the machine's face with its three drums, the six counters,
// the jackpot history and the menu bar. It owns the one machine of the run
// and plays it on its timer, one frame a tick: the face paints the drums,
// the window shows the counters and the history and keeps its size and
// caption (any size change is undone on the next tick, see WindowGeometry).
class Form1 : public QMainWindow, private CounterBoard, private WindowShell {
    Q_OBJECT
public:
    // `random` replaces the machine's own generator (tests); without it the
    // window seeds a Mersenne Twister from the clock.
    explicit Form1(UniformSource* random = nullptr, QWidget* parent = nullptr);
    ~Form1() override;

    // What the window's parts are made of, for tests and tools.
    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    FrameTimer& timer1() { return *Timer1; }
    FaceView* face() const { return face_; }
    HistoryModel& history() { return *history_; }
    // The record of the run behind the data window, and the window while
    // it exists (it is made the first time "ﾃﾞｰﾀ" is chosen).
    const RunStatistics& statistics() const { return *statistics_; }
    DataWindow* dataWindow() const { return data_.get(); }
    bool isPaused() const { return (holds_ & Paused) != 0; }

    // The run as a file keeps it (form1_run.cpp): the machine, its
    // generator, the counters and the history shown, the data window's
    // record. Null when the machine draws from a source of the caller's
    // (a test's), which cannot be kept.
    std::unique_ptr<SavedRun> currentRun() const;
    // Goes on with a kept run from the frame it stood on, in place of this one.
    void resumeRun(const SavedRun& run);
    // Saves the run into `path` as a run file; shows a message and goes on
    // when it cannot be written. True when it was written.
    bool saveRunTo(const QString& path);

    // The client area below the menu bar, in pixels.
    static QSize clientSize();

public Q_SLOTS:
    void Timer1_Timer();
    void menu_end_Click();
    void menu_env_Click();
    void menu_hlp_Click();
    void menu_dat_Click();
    // Stops the machine on its frame or lets it go on from there.
    void togglePause();
    // A fresh run: counters, history, graph and histogram as at start-up,
    // the settings kept; the next frame starts a new game.
    void startFreshRun();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createCounters();
    void createHistoryList();
    void createMenu();
    void createTimer1();
    void Form_Load();
    void Form_Resize();
    void endProgram();

    // What keeps the machine standing still on its frame: Timer1 runs only
    // while nothing holds it and the program is not ending.
    enum Hold : unsigned { DialogOpen = 1u << 0, Paused = 1u << 1 };
    void holdMachine(Hold reason, bool held);
    void updateTimer();
    template <typename Dialog, typename... Args> int runDialog(Args&... args);
    void createShortcuts();
    // The jackpot history as the user meets it: its lines, emptied, and the
    // selected lines (all when none is selected) on the clipboard.
    QStringList historyLines() const;
    void clearHistory();
    void copyHistory();

    // CounterBoard
    void setCounterText(Counter counter, std::string_view text) override;
    void appendHistoryLine(const HistoryEntry& entry) override;
    void gamePublished(const PlayedGame& game) override;
    // WindowShell
    bool isMinimised() const override;
    void showShortCaption() override;
    void restoreFixedSize() override;

    MersenneUniform ownRandom_;
    UniformSource* random_;
    MersenneUniform* generator_; // random_ when it is a Mersenne Twister, else null
    // The ticks the composed games take to their end: the empty frame 0 of
    // the first tick, then each game's frame count.
    std::int64_t frames_ = 1;
    Machine machine_;

    QPixmap Picture1; // the normal face
    QPixmap Picture2; // the jackpot face
    FaceView* face_ = nullptr;
    std::array<QLabel*, kCounterCount> Label1{};
    std::array<QLabel*, kCounterCount> Label2{};
    HistoryView* List1 = nullptr;
    HistoryModel* history_ = nullptr; // what List1 shows
    FrameTimer* Timer1 = nullptr;
    QAction* menu_end = nullptr;
    QAction* menu_env = nullptr;
    QAction* menu_hlp = nullptr;
    QAction* menu_dat = nullptr;
    WindowCommands* commands_ = nullptr; // the keys, also the data window's
    std::unique_ptr<RunStatistics> statistics_;
    std::unique_ptr<DataWindow> data_;
    WindowGeometry* geometry_ = nullptr;
    std::unique_ptr<CloseRequestFilter> closeRequest_;
    unsigned holds_ = 0;
    bool closing_ = false;
};

} // namespace karamerio
