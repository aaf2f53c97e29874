#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <optional>

class QMainWindow;

namespace karamerio {

// Where the main window stands and how large it is. The window keeps its
// client area with the menu bar on top, and has fixed-size hints (its least
// and greatest size are the same), so window managers offer no maximise box
// and no resize grips. It starts centred on the screen. A window manager
// may change the size or maximise anyway: restoreFixedSize() returns the
// window to the normal state with the fixed size, where it stood.
class WindowGeometry : public QObject, public QAbstractNativeEventFilter {
public:
    // Gives `window`, its menu bar laid out, the fixed size around
    // `clientSize`.
    WindowGeometry(QMainWindow& window, QSize clientSize);
    ~WindowGeometry() override;

    // The client area plus the menu bar as it is laid out now.
    QSize fixedSize() const;
    // Centres the outer frame on the screen when the window is in the
    // normal state and the window system lets the program place it, and
    // again once the window manager has told the size of its frame.
    void centreOnScreen();
    void restoreFixedSize();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Centres the frame with the extents known now; true when they were the
    // window manager's word rather than a guess.
    bool centreNow();
    void centreIfPending();
    // The frame's extents in device pixels, as the X11 window manager
    // states them on the window (_NET_FRAME_EXTENTS); nothing when it has
    // not (yet) or the window system is another.
    std::optional<QMargins> statedFrameExtents() const;
    void moveClientTo(QPoint position);
    void takeNormalPosition();
    void windowStatesRequested(Qt::WindowStates states);

    QMainWindow& window_;
    QSize clientSize_;
    // Centred again once the window manager has told its frame's size.
    bool centrePending_ = false;
    std::uint32_t frameExtentsAtom_ = 0;
    // Where the client area stood while the window was last in the normal
    // state at its fixed size: a forced maximise returns there, not to the
    // screen's corner. A window manager may move the window before it says
    // that it maximised it, so a new position counts once it has held for
    // a moment (settle_) with the window still normal and at its size.
    QPoint normalPosition_;
    // Wayland: maximised anyway, the window has the compositor's size until
    // the compositor has configured it normal again.
    bool takingCompositorSize_ = false;
    bool configuredNormal_ = false;
    QPoint candidatePosition_;
    QTimer settle_;
};

} // namespace karamerio
