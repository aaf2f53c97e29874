/*
 * Fetches atoms and window properties from the X server over Qt's own connection, each as a
 * request followed by a blocking wait for a reply that is freed here.
 */
#include "windows/common/x11_connection.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace karamerio {

xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t x11Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // No error is collected, so a failed request shows only as a null reply.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return 0;
    }
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::optional<QMargins> x11FrameExtents(const QWidget& window, std::uint32_t atom) {
    xcb_connection_t* connection = x11Connection();
    // 0 is what x11Atom() gives on failure. The created check comes before internalWinId() is used
    // as the id of a real X window.
    if (connection == nullptr || atom == 0 || !window.testAttribute(Qt::WA_WState_Created)) {
        return std::nullopt;
    }
    // The length 4 counts 32-bit units, so at most 16 bytes come back.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, static_cast<xcb_window_t>(window.internalWinId()), atom, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    std::optional<QMargins> extents;
    // A window without the property still gets a reply, with no type and no value, so all three
    // are checked before four numbers are read.
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        // left, right, top, bottom
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 becomes
        // QMargins(1, 30, 2, 4).
        extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                           static_cast<int>(value[1]), static_cast<int>(value[3]));
    }
    std::free(reply);
    return extents;
}

} // namespace karamerio
