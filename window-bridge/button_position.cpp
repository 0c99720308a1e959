// Xlib's macros clash with ordinary names, so Xlib comes last.
#include "window-bridge/button_position.hpp"

#include "window-bridge/sdl_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ostrel {
namespace {

// X buttons 4 to 7 are the wheel's, which SDL turns into no button event.
bool makes_a_button_event(const XButtonEvent& b) { return b.button < 4 || b.button > 7; }

}  // namespace

ButtonPosition button_position_watch(SDL_Window* window) {
    const auto x = sdl_x11_handles(window);
    if (!x) return {};
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    ButtonPosition p;
    p.x_window = x.value().window;
    return p;
}

void button_position_follow(ButtonPosition& p, SDL_Event& e) {
    if (e.type == SDL_SYSWMEVENT) {
        const SDL_SysWMmsg* m = e.syswm.msg;
        if (!m || m->subsystem != SDL_SYSWM_X11 || p.x_window == 0) return;
        const XEvent& x = m->msg.x11.event;
        if ((x.type == ButtonPress || x.type == ButtonRelease) && x.xbutton.window == p.x_window &&
            makes_a_button_event(x.xbutton))
            p.pending = SDL_Point{x.xbutton.x, x.xbutton.y};
        return;
    }
    if ((e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) || !p.pending) return;
    e.button.x = p.pending->x;
    e.button.y = p.pending->y;
    p.pending.reset();
}

}  // namespace ostrel
