#pragma once
// The seven built-in palettes. Every colour the editor paints comes from the
// Theme chosen by name each frame; all of it is static data.
#include <cstdint>
#include <span>
#include <string_view>

#include "ostrel-ui/look/color.hpp"

namespace ostrel {

struct ColorStop {
    float position = 0.0f;  // 0 to 1
    std::uint8_t r = 0, g = 0, b = 0;
};

// One base colour of a theme as #rrggbb.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Theme {
    std::string_view name;
    std::span<const ColorStop> bar_ramp;   // 2 stops
    std::span<const ColorStop> heat_ramp;  // 4 stops (3 for "mono")
    // Chrome palette: editor background, panel frames, toolbar, header.
    Color bg0, bg1, bg2, border, grid, grid_strong, text, text_dim, text_faint, accent, accent_soft,
        accent2, warn, danger;
    // Panel contents.
    Color plot_bg, plot_border, plot_grid, plot_grid_strong, plot_text, plot_label, plot_trace,
        series1, series2, series3, series_warn, series_danger, series2_fill, series4,
        plot_text_soft, plot_text_mid, plot_label_strong, plot_danger;
};

// Exact, case-sensitive; any unknown name (the empty one too) gives "aurora".
Theme theme_by_name(std::string_view name);

// Fills the 32 slots from the twelve base colours B1..B12 (base[0..11]).
Theme theme_build(std::string_view name, std::span<const Rgb, 12> base,
                  std::span<const ColorStop> bar_ramp, std::span<const ColorStop> heat_ramp);

// Linear interpolation along a non-empty, sorted stop list; x is clamped to
// [0, 1]; alpha 0 gives transparent black.
Color ramp_sample(std::span<const ColorStop> stops, std::uint8_t alpha, float x);

}  // namespace ostrel
