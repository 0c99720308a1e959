/*
 * Maps each normalised level of a spectrogram column to a colour, either by indexing the fixed
 * colormap or by sampling the theme's heat ramp. NaN is treated as the lowest level on both paths.
 */
#include "ostrel-ui/panels/spectrogram_colourise.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/saturate.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {
namespace {

float lowest_if_nan(float x) { return std::isnan(x) ? 0.0f : x; }

Color fixed_colour(float level, std::span<const Color, kColormapSize> colormap) {
    const float x = std::clamp(lowest_if_nan(level), 0.0f, 1.0f);
    // Level 1.0 lands exactly on the last entry, and the min below keeps any index inside the
    // table.
    const auto i = saturating_cast<std::size_t>(x * static_cast<float>(kColormapSize - 1));
    return colormap[std::min(i, kColormapSize - 1)];
}

}  // namespace

SpectrogramColours spectrogram_colourise(const SpectrogramColumn& levels, bool fixed,
                                         std::span<const Color, kColormapSize> colormap,
                                         const Theme& theme) {
    SpectrogramColours out;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        out[k] = fixed ? fixed_colour(levels[k], colormap)
                       : ramp_sample(theme.heat_ramp, 255, lowest_if_nan(levels[k]));
    }
    return out;
}

}  // namespace ostrel
