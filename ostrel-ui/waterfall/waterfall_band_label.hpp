#pragma once
// The frequency label of the waterfall's highlighted band: the band's
// frequency on the waterfall's axis, its text, and where on the plot it
// stands (just above the band's newest row, as the camera sees it).
#include <cstdint>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/waterfall/waterfall_camera.hpp"

namespace ostrel {

// The middle of band `band` (0 … 63) of the axis the waterfall's rows are
// taken on at `sample_rate`: 20 Hz up to min(rate / 2, 20 kHz), logarithmic
// unless `linear`.
float waterfall_band_hz(std::int32_t band, double sample_rate, bool linear) noexcept;

// "668 Hz" below 1 kHz, "10.2 kHz" from there on.
std::string waterfall_band_text(float hz);

// The screen point of the label's anchor on `plot` under camera `mvp`; none
// when the point is behind the camera or outside the plot (edges count as
// inside).
std::optional<ImVec2> waterfall_band_anchor(const Mat4& mvp, std::int32_t band,
                                            const ImRect& plot) noexcept;

}  // namespace ostrel
