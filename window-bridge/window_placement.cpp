#include "window-bridge/window_placement.hpp"

#include <algorithm>

namespace ostrel {
namespace {

// A side of at least one pixel and at most the area's.
int fitted(int wanted, int room) { return std::max(1, std::min(wanted, room)); }

// The window's start on one axis: `wanted` where the window fits there, else
// as close to it as the area allows.
int kept_inside(int wanted, int size, int start, int room) {
    return std::max(start, std::min(wanted, start + room - size));
}

}  // namespace

ScreenRect place_new_window(int width, int height, const ScreenRect& usable) {
    const int w = fitted(width, usable.width), h = fitted(height, usable.height);
    return {usable.x + std::max(0, usable.width - w) / 2,
            usable.y + std::max(0, usable.height - h) / 2, w, h};
}

ScreenRect place_resized_window(const ScreenRect& at, int width, int height,
                                const ScreenRect& usable) {
    const int w = fitted(width, usable.width), h = fitted(height, usable.height);
    return {kept_inside(at.x, w, usable.x, usable.width),
            kept_inside(at.y, h, usable.y, usable.height), w, h};
}

}  // namespace ostrel
