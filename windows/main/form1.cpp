#include "windows/main/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

#include <cmath>
#include <cstdint>

#include "windows/common/explanations.h"
#include "windows/common/fonts.h"
#include "windows/common/grey.h"
#include "windows/common/twips.h"
#include "windows/common/window_commands.h"
#include "windows/data/data_window.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/close_request.h"
#include "windows/main/face_view.h"
#include "windows/main/frame_timer.h"
#include "windows/main/history_model.h"
#include "windows/main/history_view.h"
#include "windows/main/program_icon.h"
#include "windows/main/window_geometry.h"
#include "windows/main/window_system.h"

namespace karamerio {

namespace {

const QString kTitle = QStringLiteral("カラメリオ");
// The caption a minimised window takes.
const QString kShortCaption = QStringLiteral("カラメ");
// The caption while the pause holds the machine (an addition in use).
const QString kPausedTitle = QStringLiteral("カラメリオ（一時停止中）");

// The client area below the menu bar, in twips. (The window's outer size is
// the window manager's: its frame has whatever size the desktop gives it.)
constexpr int kClientWidthTwips = 8430;
constexpr int kClientHeightTwips = 2175;

// The counters' rows: top in twips and caption.
struct CounterRow {
    int topTwips;
    const char* caption;
};
constexpr std::array<CounterRow, kCounterCount> kCounterRows = {{
    {60, "総回転数"},
    {420, "当たり回数"},
    {780, "リーチ回数"},
    {1200, "持ち玉"},
    {1560, "収支"},
    {1920, "はまり回数"},
}};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Form1::Form1(UniformSource* random, QWidget* parent)
    : QMainWindow(parent), run_(new RunCoordinator(random, this)) {
    createControls();
    createShortcuts();
    closeRequest_ = std::make_unique<CloseRequestFilter>(*this, [this] { endProgram(); });
    Form_Load();
}

Form1::~Form1() = default;

QSize Form1::clientSize() {
    return QSize(pixelsFromTwips(kClientWidthTwips), pixelsFromTwips(kClientHeightTwips));
}

// The window as it is laid out, before anything of the machine is set.
void Form1::createControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMachinePalette(this);

    Picture1.load(QStringLiteral(":/face_normal.png"));
    Picture2.load(QStringLiteral(":/face_jackpot.png"));
    face_ = new FaceView(machine().drums, Picture1, Picture2, this);
    face_->setObjectName(QStringLiteral("Face"));
    // What a screen reader says of the drums; their digits are the
    // description (see gamePublished).
    face_->setAccessibleName(QStringLiteral("図柄"));
    face_->setFixedSize(clientSize());
    face_->setAutoFillBackground(true); // the window's grey
    setCentralWidget(face_);

    createCounters();
    createHistoryList();
    createMenu();
    geometry_ = new WindowGeometry(*this, clientSize());
    createTimer1();
    explainFigures(*this);
    List1->setFocus();
}

// Label1 and Label2, side by side in six rows on the face.
void Form1::createCounters() {
    for (int k = 0; k < kCounterCount; ++k) {
        const int top = kCounterRows[k].topTwips;
        QLabel* caption = new QLabel(QString::fromUtf8(kCounterRows[k].caption), face_);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(k));
        caption->setGeometry(rectFromTwips(3900, top, 855, 255));
        caption->setFont(regularFont(kGothic, 8.25));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setAutoFillBackground(true);
        Label1[k] = caption;

        QLabel* value = new QLabel(QStringLiteral("0"), face_);
        value->setObjectName(QStringLiteral("Label2_%1").arg(k));
        value->setGeometry(rectFromTwips(4860, top, 855, k < 2 ? 315 : 255));
        value->setFont(regularFont(kMincho, 9.75));
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setAutoFillBackground(true);
        // The caption, for a screen reader that reads the value (its name).
        value->setAccessibleDescription(caption->text());
        Label2[k] = value;
    }
}

void Form1::createHistoryList() {
    history_ = new HistoryModel(this);
    List1 = new HistoryView(face_);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setModel(history_);
    List1->setGeometry(rectFromTwips(5760, 0, 2655, 2175));
    List1->setFont(regularFont(kGothicMono, 9.75));
    List1->setFocusPolicy(Qt::StrongFocus);
    List1->setAccessibleName(QStringLiteral("当たり履歴"));
}

void Form1::createMenu() {
    menu_end = menuBar()->addAction(QStringLiteral("終了"));
    menu_env = menuBar()->addAction(QStringLiteral("設定"));
    menu_hlp = menuBar()->addAction(QStringLiteral("ﾍﾙﾌﾟ"));
    menu_end->setObjectName(QStringLiteral("menu_end"));
    menu_env->setObjectName(QStringLiteral("menu_env"));
    menu_hlp->setObjectName(QStringLiteral("menu_hlp"));
    connect(menu_end, &QAction::triggered, this, &Form1::menu_end_Click);
    // The dialogs open from the event loop, once the action has returned: a
    // screen reader that pressed the command gets its answer at once instead
    // of waiting for the dialog to close.
    connect(menu_env, &QAction::triggered, this, &Form1::menu_env_Click, Qt::QueuedConnection);
    connect(menu_hlp, &QAction::triggered, this, &Form1::menu_hlp_Click, Qt::QueuedConnection);
    // The data window is not modal: it opens at once.
    menu_dat = menuBar()->addAction(QStringLiteral("ﾃﾞｰﾀ"));
    menu_dat->setObjectName(QStringLiteral("menu_dat"));
    connect(menu_dat, &QAction::triggered, this, &Form1::menu_dat_Click);
}

void Form1::createTimer1() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate()
                                                                      : kFallbackRefreshRate;
    // The run's timer starts enabled at 1 ms; no tick can run before the
    // event loop does, so Form_Load always comes first. Frames due faster
    // than the screen shows them are played together, at most once a
    // screen frame, and painted once.
    FrameTimer& timer = run_->timer();
    timer.setScreenPeriod(Nanoseconds(static_cast<std::int64_t>(std::llround(1e9 / rate))));
    connect(&timer, &FrameTimer::timeout, this, &Form1::Timer1_Timer);
    face_->paintAfterFramesOf(timer);
    connect(run_, &RunCoordinator::pausedChanged, this, &Form1::showPaused);
}

void Form1::Form_Load() {
    face_->describeStandingDigits(machine().tables, false); // the red zeros
    geometry_->centreOnScreen();
}

void Form1::Timer1_Timer() {
    run_->playFrame(MachineWindow{*this, *face_, *this});
}

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
        // Nothing is drawn while minimised: the machine plays on, waking
        // seldom.
        run_->timer().setMinimised(isMinimized());
    }
}

void Form1::Form_Resize() {
    machine().resizePending = true;
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}

void Form1::menu_end_Click() {
    endProgram();
}

// Stops the machine and ends the program at once, mid-game or with a dialog
// open; nothing is saved.
void Form1::endProgram() {
    run_->end();
    QCoreApplication::quit(); // also ends an open dialog's loop
}

// At most one dialog is open at a time: a second press of a menu command that
// arrives while a dialog runs (two queued presses of a screen reader or a
// script) is dropped, so the machine stays frozen until that dialog closes.
template <typename Dialog, typename... Args> int Form1::runDialog(Args&... args) {
    if (!run_->holdForDialog()) {
        return QDialog::Rejected;
    }
    int result = QDialog::Rejected;
    {
        Dialog dialog(args..., this);
        result = dialog.exec();
    }
    run_->releaseDialog();
    return result;
}

void Form1::menu_env_Click() {
    // Confirmed settings take effect here: the new interval starts a new
    // schedule from now.
    if (runDialog<Form2>(machine().settings) == QDialog::Accepted && !run_->isEnding()) {
        run_->applySettings();
    }
}

void Form1::menu_hlp_Click() {
    runDialog<Form3>();
}

// The keys of the main window, shared with the data window. They are not on
// the menu bar's commands, which keep their captions and accessible names
// without shortcut keys.
void Form1::createShortcuts() {
    commands_ = new WindowCommands(this);
    commands_->offerIn(*this);
    connect(commands_->action(WindowCommands::Pause), &QAction::triggered, run_,
            &RunCoordinator::togglePause);
    connect(commands_->action(WindowCommands::Quit), &QAction::triggered, this,
            &Form1::menu_end_Click);
    connect(commands_->action(WindowCommands::Help), &QAction::triggered, menu_hlp,
            &QAction::trigger);
}

void Form1::menu_dat_Click() {
    if (run_->isEnding()) {
        return;
    }
    if (!data_) {
        data_ = std::make_unique<DataWindow>(statistics(), machine().settings);
        data_->setWindowIcon(windowIcon());
        data_->placeBeside(*this);
        data_->setRunSaving(run_->canKeep());
        commands_->offerIn(*data_);
        run_->feed(*data_);
        connect(data_.get(), &DataWindow::resetRequested, this, &Form1::startFreshRun);
        connect(data_.get(), &DataWindow::saveRunRequested, this, &Form1::saveRunTo);
    }
    if (data_->isMinimized()) {
        data_->showNormal();
    }
    data_->show();
    data_->raise();
    data_->activateWindow();
}

void Form1::showPaused(bool paused) {
    // Once minimised the short caption stays, as always.
    if (windowTitle() != kShortCaption) {
        setWindowTitle(paused ? kPausedTitle : kTitle);
    }
}

void Form1::startFreshRun() {
    history_->clear();
    // The counters read as at start-up until the next game publishes them.
    for (QLabel* value : Label2) {
        value->setText(QStringLiteral("0"));
    }
    run_->startFresh(*face_);
}

// ---- what the machine asks of the window

// Every game publishes all six counters; most of them say what they said.
void Form1::setCounterText(Counter counter, std::string_view text) {
    const QString value = fromUtf8(text);
    if (Label2[counter]->text() != value) {
        Label2[counter]->setText(value);
    }
}

void Form1::appendHistoryLine(const HistoryEntry& entry) {
    history_->append(entry);
}

// The one thing the data window costs on the machine's path, open or not:
// an O(1) record of the game just published.
void Form1::gamePublished(const PlayedGame& game) {
    run_->record(game);
    // Published once the game has been played out: the drums stand on it.
    face_->describeStandingDigits(machine().tables, game.jackpot);
}

// Where the window system never says that the window was minimised or
// restored (Wayland), Qt's minimised state lasts only until Qt drops it
// again: the window counts as shown, and the machine draws and keeps its
// caption as in a window on screen.
bool Form1::isMinimised() const {
    return isMinimized() && programLearnsMinimised();
}

void Form1::showShortCaption() {
    setWindowTitle(kShortCaption);
}

void Form1::restoreFixedSize() {
    geometry_->restoreFixedSize();
}

} // namespace karamerio
