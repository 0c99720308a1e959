/*
 * Maps decibels to positions on the meter by linear interpolation between kMeterTicks and
 * kTickFracs, and paints tick labels and header texts through LabelLanes so that crowded ones drop
 * out rather than overlap. It also paints the two-part gradient bar and advances each bar's
 * smoothed value and peak hold once per frame, using frame_ms and follow_gain for the step.
 */
#include "ostrel-ui/panels/level_meter.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/level_db.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/label_lane.hpp"

namespace ostrel {
namespace {

// Where each tick of kMeterTicks sits on the meter, top to bottom.
constexpr std::array<float, kMeterTicks.size()> kTickFracs{0.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.25f,
                                                           0.5f, 0.75f,        1.0f};

constexpr float kBarGradientShare = 0.25f;  // of the bar's height, at its top

constexpr float kTickLabelSize = 9.0f;
constexpr float kHeaderInset = 6.0f;  // of each column's texts
constexpr float kCaptionY = 8.0f, kCaptionSize = 10.0f;
constexpr float kReadingY = 23.0f, kReadingSize = 15.0f;
constexpr float kHeaderLineY = 32.5f;

}  // namespace

float meter_frac(float db) noexcept {
    // NaN would pass through std::clamp unchanged and match no segment, so it is sent to the
    // bottom first; infinities clamp to the end ticks.
    if (std::isnan(db)) return 1.0f;
    // Walks the ticks from the top and uses the first segment whose lower tick is at or below v.
    // For −9 dB that is −6..−12: 1/6 + 3/6 · 1/12 = 5/24.
    const float v = std::clamp(db, kMeterTicks.back(), kMeterTicks.front());
    for (std::size_t i = 1; i < kMeterTicks.size(); ++i) {
        const float hi = kMeterTicks[i - 1], lo = kMeterTicks[i];
        if (v >= lo) {
            return kTickFracs[i - 1] + (hi - v) / (hi - lo) * (kTickFracs[i] - kTickFracs[i - 1]);
        }
    }
    return 1.0f;
}

std::string meter_tick_label(float db) {
    return fmt::format("{}{}", db > 0 ? "+" : "", saturating_cast<std::int32_t>(db));
}

void paint_meter_tick_labels(const Painter& p, MeterSpan m, float x, const Theme& theme) {
    LabelLane lane;
    // Iterates from −96 upward: the bottom label is placed first, and higher ones that crowd it
    // are dropped.
    for (auto d = kMeterTicks.rbegin(); d != kMeterTicks.rend(); ++d)
        paint_lane_text(p, lane, ImVec2(x, m.y(*d)), TextAnchor::LeftCenter, meter_tick_label(*d),
                        kTickLabelSize, theme.plot_label);
}

void paint_reading_header(const Painter& p, const ImRect& rect,
                          std::span<const HeaderColumn> columns, const Theme& theme) {
    const float cw = rect.GetWidth() / static_cast<float>(columns.size());
    // Captions and readings sit on separate rows, so each row gets its own lane, bounded by rect.
    // With no columns the loop does not run and only the line is painted.
    LabelLane captions{rect, std::nullopt}, readings{rect, std::nullopt};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const float x = rect.Min.x + kHeaderInset + static_cast<float>(k) * cw;
        paint_lane_text(p, captions, ImVec2(x, rect.Min.y + kCaptionY), TextAnchor::LeftCenter,
                        columns[k].caption, kCaptionSize, theme.plot_label);
        paint_lane_text(p, readings, ImVec2(x, rect.Min.y + kReadingY), TextAnchor::LeftCenter,
                        columns[k].reading, kReadingSize, columns[k].color, TextFamily::Monospace);
    }
    const float line_y = rect.Min.y + kHeaderLineY;
    paint_line(p, ImVec2(rect.Min.x, line_y), ImVec2(rect.Max.x, line_y), 1, theme.plot_grid);
}

void meter_bar(const Painter& p, ImRect r, const Theme& theme, std::uint8_t alpha) {
    const float h = r.Max.y - r.Min.y;
    // Written as negated comparisons so that NaN edges fail them and return.
    if (!(h > 0.5f) || !(r.Max.x > r.Min.x)) return;
    const Color top = at_alpha(theme.accent2, alpha);
    const Color body = at_alpha(theme.accent, alpha);
    // For a bar 40 high, the gradient covers its top 10.
    const float split = r.Min.y + h * kBarGradientShare;
    QuadMesh mesh(p);
    mesh_quad_gradient(mesh, r.Min, ImVec2(r.Max.x, split), top, body);
    mesh_quad(mesh, ImVec2(r.Min.x, split), r.Max, body);
}

float follow_gain(float rate_per_ms, float dt_ms) noexcept {
    // With a rate of 0.01 per ms and a 16 ms frame, the gain is about 0.148; a 0 ms frame gives 0,
    // so nothing moves.
    return 1.0f - std::exp(-rate_per_ms * dt_ms);
}

void smooth_level(float& smoothed, float reading, float gain) noexcept {
    if (!std::isfinite(reading)) return;
    // A non-finite smoothed value, such as an initial one, jumps straight to the reading.
    smoothed = std::isfinite(smoothed) ? smoothed + (reading - smoothed) * gain : reading;
}

void hold_level(float& hold, float& timer_ms, float reading, float fall_db_per_s,
                float dt_ms) noexcept {
    if (std::isfinite(reading) && (!std::isfinite(hold) || reading >= hold)) {
        hold = reading;
        timer_ms = 0;
    } else if (std::isfinite(hold)) {
        // A non-finite reading also advances the timer, so the hold still falls during dropouts.
        timer_ms += dt_ms;
        // At 20 dB/s and 16 ms, the hold drops 0.32 dB in that frame.
        if (timer_ms >= kHoldMs) hold -= fall_db_per_s * dt_ms / 1000.0f;
    }
}

float frame_ms() {
    const float ms = ImGui::GetIO().DeltaTime * 1000.0f;
    // A negative or NaN DeltaTime fails the comparison and becomes 0.
    return ms >= 0 ? ms : 0.0f;
}

std::string loudness_text(float lufs) {
    // A NaN loudness fails the comparison and shows kMissingText.
    return lufs >= kLevelFloor ? reading_text(lufs) : std::string(kMissingText);
}

}  // namespace ostrel
