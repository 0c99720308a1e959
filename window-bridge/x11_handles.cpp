// Kept apart: Xlib's macros clash with ordinary names, so Xlib comes last.
#include "window-bridge/desktop_scale.hpp"
#include "window-bridge/sdl_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ostrel {

Result<X11Handles, std::string> sdl_x11_handles(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return Err{std::string(SDL_GetError())};
    if (info.subsystem != SDL_SYSWM_X11) return Err{std::string("the window is not an X11 window")};
    Display* d = info.info.x11.display;
    XWindowAttributes attrs;
    // The default screen is the fallback when the window's attributes cannot be read.
    int screen = XDefaultScreen(d);
    if (XGetWindowAttributes(d, info.info.x11.window, &attrs)) {
        screen = XScreenNumberOfScreen(attrs.screen);
    }
    return X11Handles{d, info.info.x11.window, screen};
}

std::string x11_resources() {
    // A separate connection to the display named by DISPLAY, closed again here; an unreachable
    // display or an absent resource string gives an empty string.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return {};
    const char* resources = XResourceManagerString(d);
    // Copied before the display is closed, because Xlib owns the returned string.
    std::string out = resources ? resources : "";
    XCloseDisplay(d);
    return out;
}

}  // namespace ostrel
