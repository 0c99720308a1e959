#pragma once
// The colours of one spectrogram column: normalised levels (0 to 1, row 0
// the highest frequency) through the fixed colormap or the theme's heat
// ramp. Levels outside [0, 1] take the nearest end; NaN takes the lowest.
#include <array>
#include <span>

#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/color.hpp"

namespace ostrel {

struct Theme;

using SpectrogramColours = std::array<Color, kSpectrogramHeight>;

// `fixed`: entry trunc(level × 255) of `colormap`; otherwise the theme's
// heat_ramp, opaque.
SpectrogramColours spectrogram_colourise(const SpectrogramColumn& levels, bool fixed,
                                         std::span<const Color, kColormapSize> colormap,
                                         const Theme& theme);

}  // namespace ostrel
