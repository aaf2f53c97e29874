/*
 * Borrows Qt's own X11 connection and resolves atom names over it; x11Atom() needs a non-null
 * connection, so callers test x11Connection() first.
 */
#include "windows/main/x11_connection.h"

#include <QGuiApplication>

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
    // Waits for the server's answer, a full round trip; an error reply also arrives here as null.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return 0;
    }
    // Copied out first, because the caller owns the malloc'ed reply and frees it next.
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace karamerio
