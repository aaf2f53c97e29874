#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

class QMainWindow;

namespace karamerio {

// Where the main window stands and how large it is. The window keeps its
// client area with the menu bar on top, and has fixed-size hints (its least
// and greatest size are the same), so window managers offer no maximise box
// and no resize grips. It starts centred on the screen. A window manager
// may change the size or maximise anyway: restoreFixedSize() returns the
// window to the normal state with the fixed size, where it stood.
class WindowGeometry : public QObject {
public:
    // Gives `window`, its menu bar laid out, the fixed size around
    // `clientSize`.
    WindowGeometry(QMainWindow& window, QSize clientSize);

    // The client area plus the menu bar as it is laid out now.
    QSize fixedSize() const;
    // Centres the outer frame on the screen when the window is in the
    // normal state and the window system lets the program place it, and
    // again once the window manager's frame is known (the first expose).
    void centreOnScreen();
    void restoreFixedSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreNow();

    QMainWindow& window_;
    QSize clientSize_;
    // Centred again once the window manager's frame is known (first expose).
    bool centrePending_ = false;
    // Where the outer frame stood while the window was last in the normal
    // state: a forced maximise returns there, not to the screen's corner.
    QPoint normalPosition_;
};

} // namespace karamerio
