#pragma once
// Where the program puts its window on the display: never larger than the
// display's usable area (the screen less the desktop's panels, as
// SDL_GetDisplayUsableBounds gives it) and never reaching past it, whatever
// size the editor asks for at the window's scale. The size it asks for is
// kept where it fits.
namespace ostrel {

// In the screen's pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A new window of `width` x `height`: centred in `usable`.
ScreenRect place_new_window(int width, int height, const ScreenRect& usable);

// The window now at `at` resized to `width` x `height`: moved only as far as
// it takes to stay inside `usable`.
ScreenRect place_resized_window(const ScreenRect& at, int width, int height,
                                const ScreenRect& usable);

}  // namespace ostrel
