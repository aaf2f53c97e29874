#include "windows/main/window_geometry.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

#include "windows/main/window_system.h"
#include "windows/common/x11_connection.h"

namespace karamerio {

namespace {

// How long a new position must hold before it counts as the normal one: far
// longer than a window manager takes between the move and the state change
// of one maximise, far shorter than a person takes to maximise a window
// after moving it.
constexpr int kSettleMilliseconds = 400;

} // namespace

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
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &WindowGeometry::takeNormalPosition);
    if (xcb_connection_t* connection = x11Connection()) {
        frameExtentsAtom_ = x11Atom(connection, "_NET_FRAME_EXTENTS");
        if (frameExtentsAtom_ != 0) {
            qApp->installNativeEventFilter(this);
        }
    }
}

WindowGeometry::~WindowGeometry() {
    qApp->removeNativeEventFilter(this);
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
    // Before the window is shown it has no frame yet: the outer size is the
    // client's. Once the window manager has framed it and said how large its
    // frame is, the frame's true size centres it again (see eventFilter and
    // nativeEventFilter).
    centrePending_ = !centreNow();
}

std::optional<QMargins> WindowGeometry::statedFrameExtents() const {
    return x11FrameExtents(window_, frameExtentsAtom_);
}

// Moves the window so that its outer frame is centred on the screen. The
// arithmetic is in device pixels, where the window manager's frame has its
// size: at a scale of 2 a frame 41 pixels high is 20.5 of Qt's, which Qt
// rounds. The halves are taken exactly; the pixel grid of the client's
// position then takes the nearest one.
bool WindowGeometry::centreNow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return true;
    }
    const qreal scale = screen->devicePixelRatio();
    const std::optional<QMargins> stated = statedFrameExtents();
    const QRect client = window_.geometry();
    const QRect outer = window_.frameGeometry();
    // Without the manager's word, the frame as Qt knows it (none before the
    // window is shown).
    const QMargins extents = stated ? *stated
                                    : QMargins(qRound((client.left() - outer.left()) * scale),
                                               qRound((client.top() - outer.top()) * scale),
                                               qRound((outer.right() - client.right()) * scale),
                                               qRound((outer.bottom() - client.bottom()) * scale));
    const QRect area = screen->geometry();
    const double outerWidth = client.width() * scale + extents.left() + extents.right();
    const double outerHeight = client.height() * scale + extents.top() + extents.bottom();
    const double left = (area.width() * scale - outerWidth) / 2.0 + extents.left();
    const double top = (area.height() * scale - outerHeight) / 2.0 + extents.top();
    // A frame larger than the screen (a small screen at a large scale) keeps
    // its top-left corner on the screen, so that the caption, the close box
    // and the menu stay within reach: the client goes to the first position
    // of Qt's grid at or past the frame's edge.
    const auto place = [scale](double offset, int edge) {
        return offset >= edge ? static_cast<int>(std::nearbyint(offset / scale))
                              : static_cast<int>(std::ceil(edge / scale));
    };
    const QPoint position(area.x() + place(left, extents.left()),
                          area.y() + place(top, extents.top()));
    moveClientTo(position);
    normalPosition_ = position;
    return stated.has_value();
}

// The client's own position, which the window manager keeps as asked
// whatever its frame (the window's gravity is static once it is shown).
void WindowGeometry::moveClientTo(QPoint position) {
    if (window_.testAttribute(Qt::WA_WState_Created)) {
        window_.setGeometry(QRect(position, window_.size()));
    } else {
        window_.move(position); // no frame yet: the outer position is the client's
    }
}

void WindowGeometry::centreIfPending() {
    if (centrePending_ && window_.windowState() == Qt::WindowNoState) {
        centrePending_ = !centreNow();
    }
}

void WindowGeometry::restoreFixedSize() {
    const bool wasMaximised = window_.isMaximized() || window_.isFullScreen();
    // Under Wayland a maximised window keeps the size the compositor gives
    // it until the compositor itself configures it back to the normal state
    // (see windowStatesRequested): a size of the program's own before then
    // is a protocol error.
    if (takingCompositorSize_) {
        if (!configuredNormal_) {
            return;
        }
        takingCompositorSize_ = false;
        configuredNormal_ = false;
    }
    if (wasMaximised) {
        settle_.stop();
        window_.showNormal();
    }
    // The menu bar's height can change (a font or style change): the hints
    // follow it.
    const QSize wanted = fixedSize();
    const bool pushed = wasMaximised || window_.size() != wanted;
    const bool hintsStale = window_.minimumSize() != wanted || window_.maximumSize() != wanted;
    if (pushed) {
        // One request for the size and the place together. With the hints
        // first, Qt would ask for the size where the window was pushed, then
        // for the place; a window manager answers each in turn, and a late
        // answer to the first (kwin_x11 under load) tells Qt for a moment
        // that the window is back at the edge. Hints for another size would
        // clip the request: they are lifted first.
        if (hintsStale) {
            window_.setMinimumSize(0, 0);
            window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (programPlacesWindows()) {
            // Where it stood, not the corner or the edge it was pushed to: a
            // window manager may move and stretch the window before it says
            // that it maximised it, or never say so.
            window_.setGeometry(QRect(normalPosition_, wanted));
        } else {
            window_.resize(wanted);
        }
    }
    // The window has the size already: the hints alone change.
    if (hintsStale) {
        window_.setFixedSize(wanted);
    }
}

void WindowGeometry::takeNormalPosition() {
    if (window_.windowState() == Qt::WindowNoState && window_.size() == fixedSize() &&
        window_.geometry().topLeft() == candidatePosition_) {
        normalPosition_ = candidatePosition_;
    }
}

// Wayland: the window offers no maximise, but Qt's title bar or the
// compositor may ask for it anyway. The compositor then configures the size
// of a maximised window, which the window must take: its size hints are
// lifted at once, before that answer comes. The window stays maximised
// until it is restored (Qt's title bar, the compositor); once the
// compositor has configured it in the normal state, the next tick gives it
// its fixed size and hints back.
void WindowGeometry::windowStatesRequested(Qt::WindowStates states) {
    if ((states & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        takingCompositorSize_ = true;
        configuredNormal_ = false;
        window_.setMinimumSize(0, 0);
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Show:
            if (window_.windowHandle() == nullptr) {
                break;
            }
            if (centrePending_) {
                window_.windowHandle()->installEventFilter(this);
            }
            if (compositorSizesMaximisedWindows()) {
                connect(window_.windowHandle(), &QWindow::windowStateChanged, this,
                        &WindowGeometry::windowStatesRequested, Qt::UniqueConnection);
            }
            break;
        case QEvent::Move:
            if (window_.windowState() == Qt::WindowNoState && window_.size() == fixedSize()) {
                candidatePosition_ = window_.geometry().topLeft();
                settle_.start();
            }
            break;
        case QEvent::Resize:
            // Under Wayland only the compositor resizes the window while it
            // takes the compositor's size: in the normal state, that is the
            // configure that ends the maximise.
            if (takingCompositorSize_ && window_.windowState() == Qt::WindowNoState) {
                configuredNormal_ = true;
            }
            [[fallthrough]];
        case QEvent::WindowStateChange:
            // A maximise on its way: the moves just before it were its own.
            if (window_.windowState() != Qt::WindowNoState || window_.size() != fixedSize()) {
                settle_.stop();
            }
            break;
        default:
            break;
        }
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
               window_.windowHandle()->isExposed()) {
        // The first expose comes after an X11 manager has reparented the
        // window into its frame; some say the frame's size only later.
        watched->removeEventFilter(this);
        centreIfPending();
    }
    return QObject::eventFilter(watched, event);
}

// The window manager states its frame's extents on the window when it frames
// it, which may come after the first expose (kwin_x11, fluxbox). Centred
// from the event loop, once Qt has seen the change as well.
bool WindowGeometry::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!centrePending_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->atom == frameExtentsAtom_ &&
        property->window == static_cast<xcb_window_t>(window_.internalWinId())) {
        QMetaObject::invokeMethod(this, &WindowGeometry::centreIfPending, Qt::QueuedConnection);
    }
    return false;
}

} // namespace karamerio
