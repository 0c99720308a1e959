/*
 * Builds the CardStyle that the Overview card is drawn with. Each theme colour becomes "#RRGGBB"
 * text. The translucent grid and plot_label_strong slots are first laid over the opaque bg0 with
 * card_color_over. The selected target's name and limits are copied across, with non-finite limits
 * dropped.
 */
#include "report-export/card_style.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ostrel {

namespace {

// Worked example for the grid slot {17, 18, 19, 26} over bg0 {12, 13, 15}: a = 26 / 255 ≈ 0.102,
// so red is 0.898 × 12 + 17 ≈ 27.8, which becomes 27.
std::uint8_t over_channel(std::uint8_t c, std::uint8_t b, float a) {
    const float v = std::clamp((1.0f - a) * float(b) + float(c), 0.0f, 255.0f);
    // The cast truncates rather than rounds, which is why 27.8 gives 27.
    return static_cast<std::uint8_t>(v);
}

// NaN and ±infinity become no limit, just like an absent value.
std::optional<float> finite_limit(const std::optional<float>& v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

}  // namespace

std::string card_color_text(Color c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

Color card_color_over(Color slot, Color bg) {
    const float a = float(slot.a) / 255.0f;
    return color_opaque(over_channel(slot.r, bg.r, a), over_channel(slot.g, bg.g, a),
                        over_channel(slot.b, bg.b, a));
}

CardStyle card_style_new(const Theme& theme, const ReferenceTarget* target) {
    return {
        .bg = card_color_text(theme.bg0),
        .ring = card_color_text(card_color_over(theme.grid, theme.bg0)),
        .text = card_color_text(theme.text),
        .text_dim = card_color_text(theme.text_dim),
        .accent = card_color_text(theme.accent),
        .accent2 = card_color_text(theme.accent2),
        .target_ring = card_color_text(card_color_over(theme.plot_label_strong, theme.bg0)),
        .danger = card_color_text(theme.danger),
        .target_name = target ? target->name : std::string(),
        .target_lufs = target ? finite_limit(target->lufs) : std::nullopt,
        .target_true_peak = target ? finite_limit(target->true_peak_max_dbtp) : std::nullopt,
    };
}

}  // namespace ostrel
