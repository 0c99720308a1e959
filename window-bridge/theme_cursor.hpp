#pragma once
// Cursors from the desktop's cursor theme, for shapes SDL has no system
// cursor of.
#include <SDL.h>

#include <initializer_list>

namespace ostrel {

// The first of `names` that the theme has, at the theme's size (Xcursor's
// choice: Xcursor.theme and Xcursor.size, or XCURSOR_THEME and XCURSOR_SIZE,
// else a size from the display's dpi), as an SDL colour cursor. Null when the
// window is not on X11 or the theme has none of the names.
SDL_Cursor* theme_cursor(SDL_Window* window, std::initializer_list<const char*> names);

}  // namespace ostrel
