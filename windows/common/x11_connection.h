#pragma once

#include <QMargins>

#include <cstdint>
#include <optional>

class QWidget;

struct xcb_connection_t;

namespace karamerio {

// The X11 connection Qt talks over, for the few things the program asks of
// the X server itself; nullptr on every other window system.
xcb_connection_t* x11Connection();

// The atom of `name` on that connection (made if the server has none yet);
// 0 if the server did not answer.
std::uint32_t x11Atom(xcb_connection_t* connection, const char* name);

// The extents of the frame the window manager put round `window`, in device
// pixels, as it states them on the window (`atom` is _NET_FRAME_EXTENTS);
// nothing when it has not (yet), the window has no native window yet, or
// the window system is another.
std::optional<QMargins> x11FrameExtents(const QWidget& window, std::uint32_t atom);

} // namespace karamerio
