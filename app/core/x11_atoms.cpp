/*
 * Borrows Qt's own xcb connection and looks up atoms over it, with null or 0 as the answer when
 * there is none.
 */
#include "core/x11_atoms.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace vx::x11 {

xcb_connection_t *connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

uint32_t existingAtom(const char *name)
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    // The 1 is only_if_exists. The call blocks until the server answers, and the reply is the
    // caller's to free.
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace vx::x11
