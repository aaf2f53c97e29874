#include "windows/data/beside_placement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>

#include "windows/common/x11_connection.h"
#include "windows/data/data_layout.h"
#include "windows/data/window_placement.h"

namespace karamerio {

namespace {

// Extents in device pixels as logical ones, rounded up: at a scale of 2 a
// frame 41 pixels high is 20.5 of Qt's, and the window must fit with all of
// it.
QMargins logical(const QMargins& device, qreal scale) {
    const auto up = [scale](int pixels) { return static_cast<int>(std::ceil(pixels / scale)); };
    return {up(device.left()), up(device.top()), up(device.right()), up(device.bottom())};
}

QMargins knownFrame(const QWidget& window) {
    const QRect client = window.geometry();
    const QRect outer = window.frameGeometry();
    return {client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()};
}

} // namespace

BesidePlacement::BesidePlacement(QMainWindow& window, DataLayout& layout)
    : QObject(&window), window_(window), layout_(layout) {
    window_.installEventFilter(this);
    if (xcb_connection_t* connection = x11Connection()) {
        frameExtentsAtom_ = x11Atom(connection, "_NET_FRAME_EXTENTS");
        if (frameExtentsAtom_ != 0) {
            qApp->installNativeEventFilter(this);
        }
    }
}

BesidePlacement::~BesidePlacement() {
    qApp->removeNativeEventFilter(this);
}

void BesidePlacement::place(const QWidget& main) {
    main_ = &main;
    pending_ = !placeNow(true);
}

QMargins BesidePlacement::frameMargins(bool* stated) const {
    const qreal scale = window_.devicePixelRatioF();
    if (const auto extents = x11FrameExtents(window_, frameExtentsAtom_)) {
        *stated = true;
        return logical(*extents, scale);
    }
    *stated = false;
    if (window_.isVisible()) {
        return knownFrame(window_);
    }
    // Not framed yet: the main window's frame is the best guess.
    if (const auto extents = x11FrameExtents(*main_, frameExtentsAtom_)) {
        return logical(*extents, scale);
    }
    return knownFrame(*main_);
}

// The main window's face and counters stay in view; its history, right of
// them, may be covered where nothing else has room.
bool BesidePlacement::placeNow(bool chooseLayout) {
    const QWidget* main = main_;
    const QScreen* screen = main != nullptr ? main->screen() : nullptr;
    if (screen == nullptr) {
        return true;
    }
    bool stated = false;
    const QMargins margins = frameMargins(&stated);
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect mainFrame = main->frameGeometry();
    QRect keep = mainFrame;
    if (const auto* history = main->findChild<QWidget*>(QStringLiteral("List1"))) {
        keep.setRight(history->mapToGlobal(QPoint(0, 0)).x() - 1);
    }
    const auto sizesOf = [&](bool compact) {
        if (compact != layout_.isCompact()) {
            layout_.arrange(compact);
        }
        const QSize least = window_.minimumSizeHint();
        return FrameSizes{layout_.preferredSize().expandedTo(least) + frame, least + frame};
    };
    const QRect available = screen->availableGeometry();
    const bool wasCompact = layout_.isCompact();
    const FrameSizes current = sizesOf(wasCompact);
    // Placed again in the compact layout, by the compact layout's rules: a
    // stacked layout larger than the screen never fits.
    const QSize never = available.size() + QSize(1, 1);
    const FrameSizes other = chooseLayout ? sizesOf(!wasCompact)
                             : wasCompact ? FrameSizes{never, never}
                                          : current;
    const FrameSizes& stacked = wasCompact ? other : current;
    const FrameSizes& compact = wasCompact ? current : other;
    const Placement placed = placeBeside(mainFrame, keep, available, stacked, compact);
    const bool wantCompact = chooseLayout ? placed.compact : wasCompact;
    if (wantCompact != layout_.isCompact()) {
        layout_.arrange(wantCompact);
    }
    if (window_.testAttribute(Qt::WA_WState_Created)) {
        window_.setGeometry(placed.frame.marginsRemoved(margins));
    } else {
        // No frame yet: the outer position is the client's.
        window_.resize(placed.frame.size() - frame);
        window_.move(placed.frame.topLeft());
    }
    return stated;
}

void BesidePlacement::placeIfPending() {
    if (pending_ && window_.windowState() == Qt::WindowNoState) {
        pending_ = !placeNow(false);
    }
}

bool BesidePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && pending_ &&
        window_.windowHandle() != nullptr) {
        window_.windowHandle()->installEventFilter(this);
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
               window_.windowHandle()->isExposed()) {
        // The first expose comes after an X11 manager has reparented the
        // window into its frame; some say the frame's size only later.
        watched->removeEventFilter(this);
        placeIfPending();
    }
    return QObject::eventFilter(watched, event);
}

// The window manager states its frame's extents on the window when it frames
// it (kwin_x11 and fluxbox after the first expose): placed again from the
// event loop, once Qt has seen the change as well.
bool BesidePlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!pending_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->atom == frameExtentsAtom_ && window_.testAttribute(Qt::WA_WState_Created) &&
        property->window == static_cast<xcb_window_t>(window_.internalWinId())) {
        QMetaObject::invokeMethod(this, &BesidePlacement::placeIfPending, Qt::QueuedConnection);
    }
    return false;
}

} // namespace karamerio
