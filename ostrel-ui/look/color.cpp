/*
 * Converts between the program's premultiplied Color and the toolkit's straight-alpha ImU32.
 * im_color divides each channel by alpha with rounding, and color_of premultiplies the unpacked
 * channels through color_at_alpha.
 */
#include "ostrel-ui/look/color.hpp"

namespace ostrel {

ImU32 im_color(Color c) {
    // Zero alpha has no colour to recover and would divide by zero.
    if (c.a == 0) return IM_COL32(0, 0, 0, 0);
    auto straight = [&](std::uint8_t v) {
        // This is round(v * 255 / a). For example, v = 64 and a = 128 give (32640 + 128) / 256 =
        // 128.
        const unsigned s = (v * 255u * 2 + c.a) / (2u * c.a);
        return s > 255 ? 255u : s;
    };
    return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

Color color_of(ImU32 c) {
    return color_at_alpha(static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT),
                          static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
                          static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT),
                          static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT));
}

}  // namespace ostrel
