/*
 * Maps a waterfall band to its centre frequency on the same axis the spectrum uses, and formats
 * that frequency as text. It then projects a fixed world point above the band's newest row to the
 * screen as the label's anchor. Anchors that fail to project, or that land off the plot, are
 * dropped.
 */
#include "ostrel-ui/waterfall/waterfall_band_label.hpp"

#include <fmt/format.h>

#include "ostrel-ui/analysis/frequency_scale.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/waterfall/waterfall_reach.hpp"

namespace ostrel {
namespace {

// The world point above the newest row: the surface's far edge from the
// default camera, a little above its highest level.
constexpr float kAnchorHeight = 0.62f;
// The newest row lies at the surface edge where z is most negative.
constexpr float kNewestRowZ = -kWaterfallExtent / 2;

bool inside_with_edges(const ImRect& r, ImVec2 p) {
    return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y;
}

}  // namespace

float waterfall_band_hz(std::int32_t band, double sample_rate, bool linear) noexcept {
    const FrequencyScale scale = frequency_scale(sample_rate, kSpectrumBins);
    // The band's centre as a fraction of the axis; for example band 0 of 64 gives 0.5 / 64.
    const float x = (static_cast<float>(band) + 0.5f) / static_cast<float>(kWaterfallBands);
    return linear ? kLowestHz + x * (scale.top - kLowestHz) : frequency_at(scale, x);
}

std::string waterfall_band_text(float hz) {
    if (hz >= 1000.0f) return fmt::format("{:.1f} kHz", hz / 1000.0f);
    return fmt::format("{:.0f} Hz", hz);
}

std::optional<ImVec2> waterfall_band_anchor(const Mat4& mvp, std::int32_t band,
                                            const ImRect& plot) noexcept {
    const float last = static_cast<float>(kWaterfallBands - 1);
    // Band 0 maps to -extent/2 and the last band to +extent/2, so the anchor x runs edge to edge.
    const float px = (static_cast<float>(band) / last - 0.5f) * kWaterfallExtent;
    const auto at = waterfall_on_plot(mvp, {px, kAnchorHeight, kNewestRowZ}, plot);
    // Returns nothing when the projection gives no point or the point falls outside the plot.
    if (!at || !inside_with_edges(plot, *at)) return std::nullopt;
    return at;
}

}  // namespace ostrel
