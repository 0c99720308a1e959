#pragma once
// Where a mouse button was pressed or let go, as the X server says. SDL
// gives a button event the position of the last motion it saw, relative to
// where the window was then; a window that opens, moves or grows under a
// resting pointer gets no motion, so a click there would land elsewhere.
#include <SDL.h>

#include <optional>

namespace ostrel {

struct ButtonPosition {
    unsigned long x_window = 0;        // 0 when the window is not an X11 one
    std::optional<SDL_Point> pending;  // from the X event SDL's next button comes of
};

// Starts following the window's X button events.
ButtonPosition button_position_watch(SDL_Window* window);

// Follows one event as it is polled (a system event while it is the newest:
// SDL keeps its message only until the next poll) and gives a button event
// the position of the X event it came of.
void button_position_follow(ButtonPosition& p, SDL_Event& e);

}  // namespace ostrel
