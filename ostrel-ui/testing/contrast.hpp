#pragma once
// Test-only: WCAG 2 contrast between colours, as the accessibility checks
// of the themes and of what is drawn measure it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ostrel-ui/look/color.hpp"

namespace ostrel {

// Relative luminance of an opaque sRGB colour.
inline double wcag_luminance(Color c) {
    auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline double wcag_contrast(Color a, Color b) {
    const double la = wcag_luminance(a), lb = wcag_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A premultiplied colour laid over an opaque background.
inline Color composite_over(Color c, Color background) {
    auto channel = [&](std::uint8_t fg, std::uint8_t bg) {
        return static_cast<std::uint8_t>(std::lround(fg + bg * (255.0 - c.a) / 255.0));
    };
    return color_opaque(channel(c.r, background.r), channel(c.g, background.g),
                        channel(c.b, background.b));
}

}  // namespace ostrel
