#pragma once
// The spectrogram on a plot of any height. Its history is kept at 256 rows;
// the texture has one row per pixel row of the plot, each the loudest of
// the history's rows it covers, so that a tone whose row falls between two
// pixel rows keeps its colour instead of fading in the texture's filtering.
#include <cstdint>
#include <span>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/color.hpp"

namespace ostrel {

// The texture's height is limited to what every GPU holds.
inline constexpr std::uint32_t kSpectrogramMaxRows = 2048;

// Where the texture goes and how many rows it has.
struct SpectrogramPlacement {
    ImRect rect;             // points
    std::uint32_t rows = 0;  // 1 … kSpectrogramMaxRows
};

// One texture row per whole pixel row of the plot, placed on the pixel grid
// inside it, so that each pixel row shows exactly one texture row; a plot
// higher than kSpectrogramMaxRows pixels takes that many over its whole
// height.
SpectrogramPlacement spectrogram_placement(const ImRect& plot, float pixels_per_point);

// out[j] of out.size() rows is the colour of the loudest of the full-height
// rows that row j covers, partly covered ones included, the first of them on
// a tie; NaN counts as the lowest level.
void spectrogram_fold_column(std::span<const float, kSpectrogramHeight> levels,
                             std::span<const Color, kSpectrogramHeight> colours,
                             std::span<Color> out);

}  // namespace ostrel
