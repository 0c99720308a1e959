/*
 * Asks a window to close by sending it a WM_DELETE_WINDOW client message over a connection opened
 * just for that call, so the caller needs no display of its own.
 */
#include "tests/e2e/window_close.hpp"

#include <X11/Xlib.h>

namespace ostrel::e2e {

bool close_window(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    // Without a reachable X server nothing is sent and the result is false.
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    // XCloseDisplay performs a final XSync, so the queued event reaches the server before the
    // connection ends.
    XCloseDisplay(d);
    return sent;
}

}  // namespace ostrel::e2e
