#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>

#include "core/machine/machine.h"
#include "core/machine/uniform_source.h"

class QAction;
class QLabel;
class QTimer;

namespace karamerio {

class DataWindow;
struct SavedRun;
class FaceView;
class RunStatistics;
class CloseRequestFilter;
class FrameTimer;
class HistoryModel;
class HistoryView;

// The main window: the machine's face with its three drums, the six counters,
// the jackpot history and the menu bar. It owns the one machine of the run
// and plays it on its timer, one frame a tick.
//
// The window has fixed-size hints (its least and greatest size are the same),
// so window managers offer no maximise box and no resize grips. A window
// manager may change the size or maximise anyway: the window is returned to
// the normal state with the fixed size, where it stood, on the next tick,
// like any other size change.
class Form1 : public QMainWindow, private MachineWindow {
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
    // The area waiting to be repainted: strokes and faces changed since the
    // last repaint went out.
    QRegion pendingRepaint() const;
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
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void Form_Load();
    void Form_Resize();
    void endProgram();
    QSize fixedSize() const;
    void centreOnScreen();

    // What keeps the machine standing still on its frame: Timer1 runs only
    // while nothing holds it and the program is not ending.
    enum Hold : unsigned { DialogOpen = 1u << 0, Paused = 1u << 1 };
    void holdMachine(Hold reason, bool held);
    void updateTimer();
    void flushRepaint();
    void queueRepaint();
    template <typename Dialog, typename... Args> int runDialog(Args&... args);
    void createShortcuts();
    // The jackpot history as the user meets it: its lines, emptied, and the
    // selected lines (all when none is selected) on the clipboard.
    QStringList historyLines() const;
    void clearHistory();
    void copyHistory();

    // MachineWindow
    void setCounterText(Counter counter, std::string_view text) override;
    void appendHistoryLine(const HistoryEntry& entry) override;
    void segmentChanged(Drum drum, int segment) override;
    void faceChanged() override;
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
    std::unique_ptr<RunStatistics> statistics_;
    std::unique_ptr<DataWindow> data_;

    // Strokes change colour on every tick; the screen is repainted once a
    // wake-up of Timer1 (at most at its refresh rate), with everything that
    // changed meanwhile: one bit a stroke (drum x 7 + segment), and the face.
    std::uint32_t changedStrokes_ = 0;
    bool faceChanged_ = false;
    QTimer* repaintTimer_ = nullptr;
    std::unique_ptr<CloseRequestFilter> closeRequest_;
    unsigned holds_ = 0;
    bool closing_ = false;
    // Centred again once the window manager's frame is known (first expose).
    bool centrePending_ = false;
    // Where the outer frame stood while the window was last in the normal
    // state: a forced maximise returns there, not to the screen's corner.
    QPoint normalPosition_;
};

} // namespace karamerio
