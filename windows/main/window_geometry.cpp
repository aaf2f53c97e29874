#include "windows/main/window_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "windows/main/window_system.h"

namespace karamerio {

// The client area is what the program keeps: the window manager's frame
// around it has whatever size the desktop gives it. The menu bar's height is
// the style's and the font's, known once the layout has placed it; the least
// and the greatest size are then the same, so that window managers offer
// neither a maximise box nor resize grips.
WindowGeometry::WindowGeometry(QMainWindow& window, QSize clientSize)
    : QObject(&window), window_(window), clientSize_(clientSize) {
    window_.resize(clientSize_.width(),
                   clientSize_.height() + window_.menuBar()->sizeHint().height());
    window_.layout()->activate();
    window_.setFixedSize(fixedSize());
    window_.installEventFilter(this);
}

QSize WindowGeometry::fixedSize() const {
    return QSize(clientSize_.width(), clientSize_.height() + window_.menuBar()->height());
}

void WindowGeometry::centreOnScreen() {
    // Where the compositor places windows (Wayland), it centres or tiles
    // the window by its own rules: nothing to do here.
    if (window_.windowState() != Qt::WindowNoState || !programPlacesWindows()) {
        return;
    }
    centreNow();
    // Before the window is shown it has no frame yet: the outer size is the
    // client's. Once the window manager has framed it, the frame's true size
    // centres it again (see eventFilter).
    centrePending_ = true;
}

// Moves the window so that its outer frame is centred on the screen.
void WindowGeometry::centreNow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The halves are taken exactly; the pixel grid then takes the nearest
    // position, halves to even.
    const QRect area = screen->geometry();
    const QSize outer = window_.frameGeometry().size();
    const double left = (area.width() - outer.width()) / 2.0;
    const double top = (area.height() - outer.height()) / 2.0;
    window_.move(area.x() + static_cast<int>(std::nearbyint(left)),
                 area.y() + static_cast<int>(std::nearbyint(top)));
}

void WindowGeometry::restoreFixedSize() {
    if (window_.isMaximized() || window_.isFullScreen()) {
        window_.showNormal();
        window_.move(normalPosition_); // where it stood, not the corner it was pushed to
    }
    // The menu bar's height can change (a font or style change): the hints
    // follow it.
    const QSize wanted = fixedSize();
    if (window_.minimumSize() != wanted || window_.maximumSize() != wanted) {
        window_.setFixedSize(wanted);
    }
    if (window_.size() != wanted) {
        window_.resize(wanted);
    }
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Show && centrePending_ && window_.windowHandle() != nullptr) {
            window_.windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Move) {
            // A window manager that maximises may move the window before it
            // reports the new state; the size has changed by then, so such a
            // move is not taken for the normal position.
            if (window_.windowState() == Qt::WindowNoState && window_.size() == fixedSize()) {
                normalPosition_ = window_.pos();
            }
        }
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
               window_.windowHandle()->isExposed()) {
        // The first expose comes after the window manager has put its frame
        // around the window (an X11 manager reparents the window before it
        // maps it), so the frame's size is known there.
        watched->removeEventFilter(this);
        if (centrePending_ && window_.windowState() == Qt::WindowNoState) {
            centreNow();
        }
        centrePending_ = false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace karamerio
