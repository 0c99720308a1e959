// Xlib's macros clash with ordinary names, so Xlib comes last.
#include "window-bridge/window_sight.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ostrel {

// The window counts as seen only while shown, not minimised and not covered; covered stays false
// when no X visibility notices arrive, so then only the SDL window events decide.
bool window_seen(const WindowSight& s) { return s.shown && !s.minimised && !s.covered; }

WindowSight window_sight_watch(SDL_Window* window) {
    WindowSight s;
    s.window_id = SDL_GetWindowID(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Without window-manager info or on a non-X11 system, x_window stays 0, so window_sight_follow
    // ignores every system event.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return s;
    Display* d = info.info.x11.display;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, info.info.x11.window, &attrs)) return s;
    // Adds the visibility mask to the events this client already selects on the window, so the
    // events it already receives keep coming.
    XSelectInput(d, info.info.x11.window, attrs.your_event_mask | VisibilityChangeMask);
    XFlush(d);
    // SDL passes raw X events on only while SDL_SYSWMEVENT is enabled, and VisibilityNotify
    // reaches window_sight_follow that way.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    s.x_window = info.info.x11.window;
    return s;
}

void window_sight_follow(WindowSight& s, const SDL_Event& e) {
    if (e.type == SDL_SYSWMEVENT) {
        const SDL_SysWMmsg* m = e.syswm.msg;
        if (!m || m->subsystem != SDL_SYSWM_X11 || s.x_window == 0) return;
        const XEvent& x = m->msg.x11.event;
        if (x.type == VisibilityNotify && x.xvisibility.window == s.x_window)
            s.covered = x.xvisibility.state == VisibilityFullyObscured;
        return;
    }
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != s.window_id) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
            s.shown = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            s.shown = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            s.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            s.minimised = false;
            break;
        // Resetting to the defaults keeps both ids and marks the window shown, not minimised and
        // not covered.
        case SDL_WINDOWEVENT_EXPOSED:
            // X asks for pixels only where somebody can see them.
            s = {s.window_id, s.x_window};
            break;
        default:
            break;
    }
}

}  // namespace ostrel
