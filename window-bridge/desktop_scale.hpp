#pragma once
// The desktop's scale factor for a new window (physical pixels per logical
// pixel): GDK_SCALE where it is set, else the X server's Xft.dpi resource
// over the 96 dpi of scale 1, else 1. A value that is not a number, or that
// lies outside the range --dpi-scale accepts, is passed over with a warning
// text. The command line's --dpi-scale, where given, wins over all of them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr float kLeastScale = 0.25f, kGreatestScale = 8.0f;

struct DesktopScale {
    float factor = 1.0f;
    std::string source;                 // what gave it, for the log
    std::vector<std::string> warnings;  // sources passed over, and why
};

// `gdk_scale`: the variable's value, null when unset. `x_resources`: the
// X server's resource string (RESOURCE_MANAGER), empty when it has none.
DesktopScale desktop_scale(const char* gdk_scale, std::string_view x_resources);

// The resource string (RESOURCE_MANAGER) of the X display in DISPLAY, read
// over a connection of its own; empty when there is none.
std::string x11_resources();

// The value of the Xft.dpi line of a resource string, as written there.
std::optional<std::string_view> xft_dpi(std::string_view x_resources);

}  // namespace ostrel
