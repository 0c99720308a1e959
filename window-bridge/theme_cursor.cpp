// Kept apart: Xlib's macros clash with ordinary names, so Xlib comes last.
#include "window-bridge/theme_cursor.hpp"

#include "window-bridge/sdl_window.hpp"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace ostrel {
namespace {

// Xcursor's pixels are ARGB words with premultiplied alpha, which is what
// SDL hands on to Xcursor when it makes the cursor.
SDL_Cursor* sdl_cursor(const XcursorImage& image) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        image.pixels, static_cast<int>(image.width), static_cast<int>(image.height), 32,
        static_cast<int>(image.width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor =
        SDL_CreateColorCursor(surface, static_cast<int>(image.xhot), static_cast<int>(image.yhot));
    SDL_FreeSurface(surface);
    return cursor;
}

}  // namespace

SDL_Cursor* theme_cursor(SDL_Window* window, std::initializer_list<const char*> names) {
    const auto handles = sdl_x11_handles(window);
    if (!handles) return nullptr;
    Display* display = static_cast<Display*>(handles.value().display);
    const char* theme = XcursorGetTheme(display);
    const int size = XcursorGetDefaultSize(display);
    for (const char* name : names) {
        XcursorImage* image = XcursorLibraryLoadImage(name, theme, size);
        if (!image) continue;
        SDL_Cursor* cursor = sdl_cursor(*image);
        XcursorImageDestroy(image);
        if (cursor) return cursor;
    }
    return nullptr;
}

}  // namespace ostrel
