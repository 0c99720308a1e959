#include "tests/e2e/x11_screen.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "ostrel-ui/testing/png_file.hpp"
#include "tests/e2e/supervised_child.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ostrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return run_tool(args).status == 0;
}

std::string n(int v) { return std::to_string(v); }

int field(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// A window that went away, or was never found, fails the request that
// names it; Xlib's own handler would end the test process instead.
int ignore_error(Display*, XErrorEvent*) { return 0; }

void eventually_open(Display*& display) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!(display = XOpenDisplay(nullptr)) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

int pixel_distance(Pixel a, Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Pixel Screenshot::at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::size_t i = (std::size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

X11Screen::X11Screen() {
    // An X server that resets when its last client leaves refuses
    // connections for a moment.
    eventually_open(display_);
    XSetErrorHandler(ignore_error);
}

X11Screen::~X11Screen() {
    if (display_) XCloseDisplay(display_);
}

std::optional<unsigned long> X11Screen::find_window(const std::string& title,
                                                    std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (display_) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<unsigned long> found;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name && XGetWindowAttributes(display_, children[i], &a) &&
                    a.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        if (found || Clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

bool X11Screen::kill_client(unsigned long window) {
    if (!display_) return false;
    XKillClient(display_, window);
    XSync(display_, False);
    return true;
}

bool X11Screen::destroy(unsigned long window) {
    if (!display_) return false;
    XDestroyWindow(display_, window);
    XSync(display_, False);
    return true;
}

std::optional<WindowGeometry> X11Screen::geometry(unsigned long window) {
    const ToolRun info = run_tool({"xwininfo", "-id", std::to_string(window)});
    if (info.status != 0) return std::nullopt;
    WindowGeometry g{field(info.output, "Absolute upper-left X:"),
                     field(info.output, "Absolute upper-left Y:"), field(info.output, "Width:"),
                     field(info.output, "Height:")};
    if (g.width <= 0 || g.height <= 0) return std::nullopt;
    return g;
}

bool X11Screen::move_resize(unsigned long window, int x, int y, int width, int height) {
    const std::string id = std::to_string(window);
    return xdotool({"windowmove", id, n(x), n(y), "windowsize", id, n(width), n(height)});
}

std::optional<Screenshot> X11Screen::capture(unsigned long window, const std::string& png) {
    if (!display_) return std::nullopt;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a)) return std::nullopt;
    XImage* image = XGetImage(display_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Screenshot shot{a.width, a.height, {}};
    shot.rgb.reserve(std::size_t(a.width) * a.height * 3);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(a.width) * a.height * 4);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const std::uint8_t c[3] = {std::uint8_t((p & image->red_mask) >> 16),
                                       std::uint8_t((p & image->green_mask) >> 8),
                                       std::uint8_t(p & image->blue_mask)};
            shot.rgb.insert(shot.rgb.end(), c, c + 3);
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    }
    XDestroyImage(image);
    if (!png.empty()) write_png(png, a.width, a.height, rgba);
    return shot;
}

namespace {

// xdotool's "mousemove --sync" waits, up to 15 s, for the pointer to leave
// where it was, so a move to where it already rests must go without --sync:
// the click after it came late, or never once the tool was cut off.
std::vector<std::string> move_to(int x, int y) {
    const ToolRun at = run_tool({"xdotool", "getmouselocation"});
    if (at.status == 0 && at.output.starts_with("x:" + n(x) + " y:" + n(y) + " ")) return {};
    return {"mousemove", "--sync", n(x), n(y)};
}

std::vector<std::string> then(std::vector<std::string> first, std::vector<std::string> next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

}  // namespace

bool pointer_move(int x, int y) {
    const auto move = move_to(x, y);
    return move.empty() || xdotool(move);
}

bool pointer_click(int x, int y) { return xdotool(then(move_to(x, y), {"click", "1"})); }

bool pointer_drag(std::pair<int, int> from, std::pair<int, int> to, int steps, int step_ms,
                  const std::function<bool()>& settled) {
    if (!xdotool(then(move_to(from.first, from.second), {"mousedown", "1"}))) return false;
    bool ok = !settled || settled();
    for (int i = 1; i <= steps && ok; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
        ok = pointer_move(from.first + (to.first - from.first) * i / steps,
                          from.second + (to.second - from.second) * i / steps);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    ok = ok && (!settled || settled());
    return xdotool({"mouseup", "1"}) && ok;
}

bool pointer_wheel(int x, int y, int clicks, int step_ms) {
    return xdotool(
        then(move_to(x, y), {"click", "--repeat", n(clicks), "--delay", n(step_ms), "5"}));
}

// Keys 60 ms apart, so that a program that draws slowly still sees each.
bool keyboard_type(const std::string& text) {
    return xdotool({"type", "--delay", "60", "--", text});
}

// The release goes key by key, the last pressed first: xdotool releases a
// chord in its written order, a few milliseconds apart, and a held key's
// autorepeat that fell between the modifier's release and its own typed it
// ("ctrl+a" put an "a" into the field).
bool key_hold(const std::string& keys, const std::function<bool()>& held) {
    if (!xdotool({"keydown", keys})) return false;
    const bool ok = held();
    std::vector<std::string> up{"keyup"};
    std::istringstream parts(keys);
    for (std::string part; std::getline(parts, part, '+');) up.insert(up.begin() + 1, part);
    return xdotool(up) && ok;
}

}  // namespace ostrel::e2e
