/*
 * Fits the spectrogram texture to the plot's whole pixel rows. It then folds the full-height
 * history into that many rows, giving each pixel row its loudest source row.
 */
#include "ostrel-ui/panels/spectrogram_rows.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

SpectrogramPlacement spectrogram_placement(const ImRect& plot, float pixels_per_point) {
    const float top = std::ceil(plot.Min.y * pixels_per_point);
    const float bottom = std::floor(plot.Max.y * pixels_per_point);
    // The negated test also sends a NaN height, from a NaN scale, to the full-plot fallback.
    if (!(bottom - top <= static_cast<float>(kSpectrogramMaxRows)))
        return {plot, kSpectrogramMaxRows};
    // A plot less than one pixel row high still gets one row.
    const float rows = std::max(bottom - top, 1.0f);
    const ImRect rect(plot.Min.x, top / pixels_per_point, plot.Max.x,
                      (top + rows) / pixels_per_point);
    return {rect, static_cast<std::uint32_t>(rows)};
}

void spectrogram_fold_column(std::span<const float, kSpectrogramHeight> levels,
                             std::span<const Color, kSpectrogramHeight> colours,
                             std::span<Color> out) {
    const std::size_t rows = out.size();
    for (std::size_t j = 0; j < rows; ++j) {
        const std::size_t lo = j * kSpectrogramHeight / rows;
        // hi rounds up so that partly covered rows count: with 100 rows, j = 0 gives lo 0 and hi
        // (256 + 99) / 100 = 3.
        const std::size_t hi = ((j + 1) * kSpectrogramHeight + rows - 1) / rows;
        std::size_t loudest = lo;
        for (std::size_t k = lo + 1; k < hi; ++k)
            if (levels[k] > levels[loudest] || std::isnan(levels[loudest])) loudest = k;
        out[j] = colours[loudest];
    }
}

}  // namespace ostrel
