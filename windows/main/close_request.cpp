/*
 * Picks a window manager's close request for one window out of the raw xcb events and runs a
 * callback instead, while a modal dialog is active; the filter is installed only once both atoms
 * it compares against are known.
 */
#include "windows/main/close_request.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include "windows/common/x11_connection.h"

namespace karamerio {

CloseRequestFilter::CloseRequestFilter(const QWidget& window, std::function<void()> onClose)
    : window_(window), onClose_(std::move(onClose)) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return; // another window system: nothing to watch
    }
    protocolsAtom_ = x11Atom(connection, "WM_PROTOCOLS");
    deleteWindowAtom_ = x11Atom(connection, "WM_DELETE_WINDOW");
    if (protocolsAtom_ != 0 && deleteWindowAtom_ != 0) {
        qApp->installNativeEventFilter(this);
    }
}

CloseRequestFilter::~CloseRequestFilter() {
    // Qt ignores this call where the constructor installed nothing.
    qApp->removeNativeEventFilter(this);
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 0xA1 masked gives 0x21,
    // XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Unlike winId(), internalWinId() never creates a native window.
    if (client->type != protocolsAtom_ || client->data.data32[0] != deleteWindowAtom_ ||
        client->window != window_.internalWinId() || QApplication::activeModalWidget() == nullptr) {
        return false;
    }
    onClose_();
    // True keeps Qt from handling the event too.
    return true;
}

} // namespace karamerio
