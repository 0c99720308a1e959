// Xlib's internal header, which declares the hook on its conversion of
// events, last: it defines min and max as macros.
#include "window-bridge/sent_events.hpp"

#include "window-bridge/sdl_window.hpp"

#include <X11/Xlibint.h>

namespace ostrel {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// For the one connection the window library keeps for the process.
WireToEvent g_client_message = nullptr;
WireToEvent g_property_notify = nullptr;
Atom g_drag_messages[4] = {};

// Xlib queues the event it converts only when a hook returns True.
Bool convert_unless_drag(Display* d, XEvent* out, xEvent* wire) {
    if (!g_client_message(d, out, wire)) return False;
    for (const Atom drag : g_drag_messages)
        if (out->xclient.message_type == drag) return False;
    return True;
}

Bool convert_unless_sent(Display* d, XEvent* out, xEvent* wire) {
    return g_property_notify(d, out, wire) && !out->xany.send_event;
}

}  // namespace

void announce_no_drops() {
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
}

void drop_untrusted_events(SDL_Window* window) {
    const auto x11 = sdl_x11_handles(window);
    if (!x11 || g_client_message) return;
    Display* d = static_cast<Display*>(x11.value().display);
    const char* names[] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
    for (int i = 0; i < 4; ++i) g_drag_messages[i] = XInternAtom(d, names[i], False);
    g_client_message = XESetWireToEvent(d, ClientMessage, convert_unless_drag);
    g_property_notify = XESetWireToEvent(d, PropertyNotify, convert_unless_sent);
}

}  // namespace ostrel
