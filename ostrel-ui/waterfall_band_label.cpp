/*
 * Turns a waterfall band into its centre frequency and a label text. It finds where that label
 * sits on the plot by projecting a fixed point above the newest row through the camera, mapping
 * clip space onto the plot as waterfall_on_plot does.
 */
#include "ostrel-ui/waterfall_band_label.hpp"

#include <fmt/format.h>

#include "ostrel-ui/frequency_scale.hpp"
#include "ostrel-ui/modules_state.hpp"

namespace ostrel {
namespace {

// The world point above the newest row: the surface's far edge from the
// default camera, a little above its highest level.
constexpr float kAnchorHeight = 0.62f;
constexpr float kNewestRowZ = -0.85f;
constexpr float kSurfaceWidth = 1.7f;

bool inside_with_edges(const ImRect& r, ImVec2 p) {
    return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y;
}

}  // namespace

float waterfall_band_hz(std::int32_t band, double sample_rate, bool linear) noexcept {
    const FrequencyScale scale = frequency_scale(sample_rate, kSpectrumBins);
    // The + 0.5 takes the band's centre, so x lies strictly inside 0 .. 1. A linear scale
    // interpolates from kLowestHz to the scale's top; any other scale goes through frequency_at.
    const float x = (static_cast<float>(band) + 0.5f) / static_cast<float>(kWaterfallBands);
    return linear ? kLowestHz + x * (scale.top - kLowestHz) : frequency_at(scale, x);
}

std::string waterfall_band_text(float hz) {
    // Example: 1234 Hz gives "1.2 kHz", and 440 Hz gives "440 Hz".
    if (hz >= 1000.0f) return fmt::format("{:.1f} kHz", hz / 1000.0f);
    return fmt::format("{:.0f} Hz", hz);
}

std::optional<ImVec2> waterfall_band_anchor(const Mat4& mvp, std::int32_t band,
                                            const ImRect& plot) noexcept {
    const float last = static_cast<float>(kWaterfallBands - 1);
    const float px = (static_cast<float>(band) / last - 0.5f) * kSurfaceWidth;
    const float p[4] = {px, kAnchorHeight, kNewestRowZ, 1.0f};
    float clip[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) clip[row] += mvp[col * 4 + row] * p[col];
    }
    const float w = clip[3];
    if (!(w > 0)) return std::nullopt;
    const ImVec2 centre = plot.GetCenter();
    const ImVec2 at(centre.x + clip[0] / w * plot.GetWidth() / 2,
                    centre.y - clip[1] / w * plot.GetHeight() / 2);
    // A point lying exactly on the plot's edge still counts here, unlike ImRect::Contains, which
    // excludes the maximum edges; outside the plot no label is placed.
    if (!inside_with_edges(plot, at)) return std::nullopt;
    return at;
}

}  // namespace ostrel
