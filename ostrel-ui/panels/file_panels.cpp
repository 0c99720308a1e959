/*
 * Layout and painting helpers that the file panels share. allocate_block reserves a full-width
 * strip at the layout cursor, and info_rows paints name/value rows into such a strip, stopping at
 * the first row that does not fit the clip. target_limits turns a target's optional limits into
 * finite-only values, so later comparisons never see NaN or infinity. gauge_angle maps a fraction
 * of the gauge to an angle, and gauge_arc samples a run of that arc into a fixed array of points.
 */
#include "ostrel-ui/panels/file_panels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {
namespace {

// The sweep and the start angle together put fraction 1 at 150 + 240 = 390°, the same as 30°,
// which leaves a 120° gap centred at the bottom of the screen.
constexpr float kGaugeSweepDegrees = 240.0f;
// A row may reach this far past the bottom: text rects carry line spacing.
constexpr float kRowSlack = 0.5f;
constexpr float kGaugeStartDegrees = 150.0f;

// An empty optional passes through as none, and so does a present value that is NaN or ±infinity;
// only a finite value is returned unchanged.
std::optional<float> finite_or_none(std::optional<float> v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

}  // namespace

ImRect allocate_block(float height) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The available width can be negative in a narrow region, and clamping it to zero keeps Max
    // from lying left of Min.
    const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 0.0f), height);
    const ImRect rect(origin, origin + size);
    // ItemSize moves the layout cursor past the strip, so the next block starts underneath.
    // ItemAdd with id 0 registers the rect for layout and clipping without making it interactive.
    ImGui::ItemSize(size);
    ImGui::ItemAdd(rect, 0);
    return rect;
}

void info_rows(const Theme& theme, std::span<const InfoRow> rows) {
    // The height is reserved for every row, even for rows that the clip later leaves out.
    const ImRect block = allocate_block(kInfoRowHeight * static_cast<float>(rows.size()));
    const Painter p = painter_for(block);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row i is centred half a row below its top edge; row 2, for example, sits at min.y + 34 +
        // 8.5 = min.y + 42.5.
        const float y = block.Min.y + kInfoRowHeight * static_cast<float>(i) + kInfoRowHeight / 2;
        // The rows the panel has no room for are left out, not cut in half.
        const ImRect name =
            text_rect(ImVec2(block.Min.x, y), TextAnchor::LeftCenter, rows[i].name, kInfoTextSize);
        // Rows further down only sit lower, so the first row whose name rect passes the clip ends
        // the loop.
        if (name.Max.y > p.clip.Max.y + kRowSlack) break;
        paint_text(p, ImVec2(block.Min.x, y), TextAnchor::LeftCenter, rows[i].name, kInfoTextSize,
                   theme.plot_label);
        // The value starts at a fixed offset from the block's left edge, whatever the name's
        // width, so the values form one column.
        paint_text(p, ImVec2(block.Min.x + kInfoValueOffset, y), TextAnchor::LeftCenter,
                   rows[i].value, kInfoTextSize, rows[i].color, TextFamily::Monospace);
    }
}

std::string level_text(double lufs) { return reading_text(lufs, " LUFS"); }

std::string true_peak_text(double dbtp) { return reading_text(dbtp, " dBTP"); }

TargetLimits target_limits(const ReferenceTarget* target) {
    if (!target) return {};
    // Each limit is filtered on its own, so a target can keep a finite peak limit while its
    // loudness becomes none.
    return {finite_or_none(target->lufs), finite_or_none(target->true_peak_max_dbtp)};
}

float gauge_angle(float f) {
    // For example, f = 0.5 gives 0.5 × 240 + 150 = 270°, whose sine is −1, which points straight
    // up because screen y grows downward.
    return (f * kGaugeSweepDegrees + kGaugeStartDegrees) * (std::numbers::pi_v<float> / 180.0f);
}

GaugeArc gauge_arc(ImVec2 centre, float radius, float f0, float f1) {
    GaugeArc points;
    constexpr auto kSegments = static_cast<float>(kGaugeSegments);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // At i = kGaugeSegments the fraction is exactly f1, so the last point closes the run. When
        // f0 == f1, every point is the same point.
        const float a = gauge_angle(f0 + static_cast<float>(i) * (f1 - f0) / kSegments);
        points[i] = centre + ImVec2(std::cos(a), std::sin(a)) * radius;
    }
    return points;
}

}  // namespace ostrel
