#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace vx::x11 {

// The program's connection to its X server; null on any other platform
// (Wayland, offscreen).
xcb_connection_t *connection();

// The X server's atom of `name` if it exists already (none is made), or 0:
// off X11, or when the server has no such atom.
uint32_t existingAtom(const char *name);

} // namespace vx::x11
