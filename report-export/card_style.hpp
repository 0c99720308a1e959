#pragma once
// The colours and the target the Overview card is drawn with, taken from the
// current theme and the selected loudness target.
#include <optional>
#include <string>

#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {

// Colours are texts "#RRGGBB" (upper-case hexadecimal).
struct CardStyle {
    std::string bg;           // bg0
    std::string ring;         // grid laid over bg0
    std::string text;         // text
    std::string text_dim;     // text_dim
    std::string accent;       // accent
    std::string accent2;      // accent2
    std::string target_ring;  // plot_label_strong laid over bg0
    std::string danger;       // danger
    std::string target_name;  // empty when no target was found
    std::optional<float> target_lufs;
    std::optional<float> target_true_peak;
};

// "#" and the red, green and blue bytes as two upper-case hex digits each.
std::string card_color_text(Color c);

// `slot` laid over the opaque `bg`: per channel clamp((1 - a) * b + c, 0,
// 255) truncated, with c the slot's stored channel and a its alpha / 255.
// The stored channel is already premultiplied, so it is not weighted by a
// again: that would leave the grid rings all but the background's colour.
Color card_color_over(Color slot, Color bg);

// The style for `theme` and `target` (null when the selected target is not
// in the list). A limit that is not a finite number counts as no limit: it
// could place neither a ring nor a verdict.
CardStyle card_style_new(const Theme& theme, const ReferenceTarget* target);

}  // namespace ostrel
