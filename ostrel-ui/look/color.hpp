#pragma once
// 8-bit RGBA with the colour channels premultiplied by alpha.
#include <cstdint>

#include <imgui.h>

namespace ostrel {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Color, Color) = default;
};

constexpr Color color_opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
}

// Channel c at alpha a becomes round(c * a / 255), halves rounding up.
constexpr std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((c * a * 2 + 255) / 510);
}

constexpr Color color_at_alpha(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {premultiply(r, a), premultiply(g, a), premultiply(b, a), a};
}

// The GUI toolkit blends with straight alpha: undo the premultiplication
// when a colour is handed to a painter.
ImU32 im_color(Color c);
// The toolkit's straight-alpha colour as the program's premultiplied one.
Color color_of(ImU32 c);

}  // namespace ostrel
