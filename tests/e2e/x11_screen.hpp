#pragma once
// The test's X display as a user would touch it: finding the program's
// window, its size as xwininfo reports it, moving and resizing it, pointer
// input through xdotool, and screenshots read back as pixels and kept as PNG
// files for a person to look at.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace ostrel::e2e {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// The largest difference of one channel.
int pixel_distance(Pixel a, Pixel b);

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
    Pixel at(int x, int y) const;
};

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

class X11Screen {
  public:
    X11Screen();  // the display in DISPLAY
    ~X11Screen();
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    bool open() const { return display_ != nullptr; }
    // The mapped top-level window with this title.
    std::optional<unsigned long> find_window(const std::string& title,
                                             std::chrono::milliseconds limit);
    // From xwininfo; none when it cannot tell.
    std::optional<WindowGeometry> geometry(unsigned long window);
    bool move_resize(unsigned long window, int x, int y, int width, int height);
    // What another client can do to the program: have the server close the
    // connection that made `window` (XKillClient), or destroy the window.
    bool kill_client(unsigned long window);
    bool destroy(unsigned long window);
    // The window's pixels; also written to `png` when that is not empty.
    std::optional<Screenshot> capture(unsigned long window, const std::string& png = "");

  private:
    ::_XDisplay* display_ = nullptr;
};

// Pointer input at root coordinates, through xdotool.
bool pointer_move(int x, int y);
bool pointer_click(int x, int y);
// Presses at `from`, moves to `to` in `steps` steps `step_ms` apart, and
// releases there. `settled`, when given, is asked after the press and before
// the release, and can wait there until the program has seen them in frames
// of their own; the drag fails when it does not hold.
bool pointer_drag(std::pair<int, int> from, std::pair<int, int> to, int steps, int step_ms,
                  const std::function<bool()>& settled = {});
// `clicks` wheel steps down at (x, y), `step_ms` apart.
bool pointer_wheel(int x, int y, int clicks, int step_ms);

// Keyboard input to the window with the keyboard focus, through xdotool:
// `text` typed a character at a time, or `keys` ("Return", "ctrl+a") pressed,
// held while `held` is asked, and released. `held` can wait there until the
// program has seen them down.
bool keyboard_type(const std::string& text);
bool key_hold(const std::string& keys, const std::function<bool()>& held);

}  // namespace ostrel::e2e
