#pragma once
// Whether anyone can see the editor's SDL window: it is mapped, not
// minimised, and not wholly covered by other windows where the X server
// says so (under a compositor it never does).
#include <SDL.h>

namespace ostrel {

struct WindowSight {
    Uint32 window_id = 0;
    unsigned long x_window = 0;  // 0 when X's visibility notices do not come
    bool shown = true, minimised = false, covered = false;
};

bool window_seen(const WindowSight& s);

// Starts following the window, asking the X server for its visibility
// notices.
WindowSight window_sight_watch(SDL_Window* window);

// Follows one event. A system event must be passed while it is the newest
// polled: SDL keeps its message only until the next poll.
void window_sight_follow(WindowSight& s, const SDL_Event& e);

}  // namespace ostrel
