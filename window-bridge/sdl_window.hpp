#pragma once
// The window library here: SDL2 on X11. Translates SDL's events into window
// events, carries out the editor window's requests on an SDL window, and
// keeps which editor window lives in which SDL window (main thread only).
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "window-bridge/editor_window.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/window_events.hpp"
#include "window-bridge/window_placement.hpp"

namespace ostrel {

class SdlWindowOps final : public WindowOps {
  public:
    // `scale`: physical pixels per logical pixel of this window.
    SdlWindowOps(SDL_Window* window, float scale) : window_(window), scale_(scale) {}
    ~SdlWindowOps() override;
    void resize(double logical_width, double logical_height) override;
    void close() override { close_requested_ = true; }
    void set_cursor(CursorShape shape) override;
    void focus() override;
    Result<std::unique_ptr<Clipboard>, std::string> open_clipboard() override;

    bool close_requested() const { return close_requested_; }
    float scale() const { return scale_; }

  private:
    SDL_Cursor* cursor(CursorShape shape);

    SDL_Window* window_;
    float scale_;
    bool close_requested_ = false;
    // Each shape's cursor, made when first shown and kept while the window
    // lives (Hidden, the last shape, has none).
    std::array<SDL_Cursor*, static_cast<std::size_t>(CursorShape::Hidden)> cursors_{};
};

// The usable area of display `index` (window_placement.hpp), or none when
// SDL knows no area of it that is not empty.
std::optional<ScreenRect> sdl_usable_area(int index);

// Resizes the window to `width` x `height` pixels, kept inside the usable
// area of the display it is on. When that leaves it at the size it has, a
// size-changed event with that size is queued all the same.
void sdl_resize_inside(SDL_Window* window, int width, int height);

// The raw X11 handles of an SDL window, or an error when it is not on X11.
Result<X11Handles, std::string> sdl_x11_handles(SDL_Window* window);

// SDL events of one window, in order, as window events. A key press and the
// text it typed (which SDL reports as two events) become one key event whose
// logical key is that text. Positions are divided by `scale`.
std::vector<WindowEvent> translate_sdl_events(const std::vector<SDL_Event>& events, float scale);

// An open editor window and the SDL window it draws in.
struct SdlEditorWindow {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlWindowOps> ops;
    std::unique_ptr<EditorWindow> editor;
};

void sdl_register(std::uint32_t window_id, SdlEditorWindow* w);
void sdl_unregister(std::uint32_t window_id);
SdlEditorWindow* sdl_lookup(std::uint32_t window_id);

}  // namespace ostrel
