#pragma once

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <memory>

#include "core/machine/machine.h"
#include "windows/main/run_coordinator.h"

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

// The main window: wires the run (RunCoordinator) to its view, the machine's
// face with its three drums, the six counters, the jackpot history and the
// menu bar. Each tick of the run's timer plays one frame: the face paints
// the drums, the window shows the counters and the history and keeps its
// size and caption (any size change is undone on the next tick, see
// WindowGeometry); the menu opens the dialogs and the data window.
class Form1 : public QMainWindow, private CounterBoard, private WindowShell {
    Q_OBJECT
public:
    // `random` replaces the machine's own generator (tests); without it the
    // run seeds a Mersenne Twister from the clock.
    explicit Form1(UniformSource* random = nullptr, QWidget* parent = nullptr);
    ~Form1() override;

    // What the window's parts are made of, for tests and tools.
    RunCoordinator& run() { return *run_; }
    Machine& machine() { return run_->machine(); }
    const Machine& machine() const { return run_->machine(); }
    FrameTimer& timer1() { return run_->timer(); }
    FaceView* face() const { return face_; }
    HistoryModel& history() { return *history_; }
    // The record of the run behind the data window, and the window while
    // it exists (it is made the first time "ﾃﾞｰﾀ" is chosen).
    const RunStatistics& statistics() const { return run_->statistics(); }
    DataWindow* dataWindow() const { return data_.get(); }
    bool isPaused() const { return run_->isPaused(); }

    // The run as a file keeps it (form1_run.cpp): the run's, and the
    // counters and the history shown. Null when the machine draws from a
    // source of the caller's (a test's), which cannot be kept.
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
    void togglePause() { run_->togglePause(); }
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
    void showPaused(bool paused);

    template <typename Dialog, typename... Args> int runDialog(Args&... args);
    void createShortcuts();

    // CounterBoard
    void setCounterText(Counter counter, std::string_view text) override;
    void appendHistoryLine(const HistoryEntry& entry) override;
    void gamePublished(const PlayedGame& game) override;
    // WindowShell
    bool isMinimised() const override;
    void showShortCaption() override;
    void restoreFixedSize() override;

    RunCoordinator* run_; // a child, made first: the face draws its machine's drums

    QPixmap Picture1; // the normal face
    QPixmap Picture2; // the jackpot face
    FaceView* face_ = nullptr;
    std::array<QLabel*, kCounterCount> Label1{};
    std::array<QLabel*, kCounterCount> Label2{};
    HistoryView* List1 = nullptr;
    HistoryModel* history_ = nullptr; // what List1 shows
    QAction* menu_end = nullptr;
    QAction* menu_env = nullptr;
    QAction* menu_hlp = nullptr;
    QAction* menu_dat = nullptr;
    WindowCommands* commands_ = nullptr; // the keys, also the data window's
    std::unique_ptr<DataWindow> data_;
    WindowGeometry* geometry_ = nullptr;
    std::unique_ptr<CloseRequestFilter> closeRequest_;
};

} // namespace karamerio
