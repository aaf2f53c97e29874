#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace karamerio {

// The X11 connection Qt talks over, for the few things the program asks of
// the X server itself; nullptr on every other window system.
xcb_connection_t* x11Connection();

// The atom of `name` on that connection (made if the server has none yet);
// 0 if the server did not answer.
std::uint32_t x11Atom(xcb_connection_t* connection, const char* name);

} // namespace karamerio
