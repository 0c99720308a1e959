// Levels: true peak, RMS, crest, PLR and overs, with peak and RMS bars and
// holds for left, right, mid and side against the target's true-peak ceiling.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/label_lane.hpp"
#include "ostrel-ui/panels/level_meter.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

// Rate per millisecond; smooth_and_hold turns it into a per-frame gain with the frame time from
// frame_ms(), so the smoothing is tied to time, not to the frame count.
constexpr float kSmoothingRate = 0.03f;  // per ms
constexpr float kHoldFall = 12.0f;       // dB per second
constexpr float kDefaultCeiling = -1.0f;
// This threshold is fixed and separate from the target's ceiling: the TP header and the hold marks
// turn to danger colours above −1 dBTP whatever ceiling the dashed line shows.
constexpr float kDangerPeak = -1.0f;  // dBTP; peaks above it are drawn as danger

// x offsets from the panel's left edge. The grid spans 26 to 190, and bar i starts at 30 + 40·i
// (30, 70, 110, 150), so the last bar ends at 176, inside the grid.
constexpr float kMeterLeft = 26, kMeterRight = 190;
constexpr float kBarLeft = 30, kBarStep = 40, kBarWidth = 26;
// The RMS bar is 26 − 2·7 = 12 wide and centred in the peak bar, so the dimmer peak bar shows
// around it.
constexpr float kRmsInset = 7;  // the RMS bar's margin inside the peak bar
constexpr const char* kCaptions[kLevelChannels] = {"L", "R", "M", "S"};

// Per-channel readings in the order L, R, M, S, which matches kCaptions and the bar index. L and R
// take the snapshot's true peak, while M and S take its peak_mid and peak_side.
struct Readings {
    std::array<float, kLevelChannels> peak;
    std::array<float, kLevelChannels> rms;
};

Readings readings_of(const MeterSnapshot& s) {
    return {{s.true_peak_left, s.true_peak_right, s.peak_mid, s.peak_side},
            {s.rms_left, s.rms_right, s.rms_mid, s.rms_side}};
}

// One gain is computed per frame and shared by all eight smoothed values. The hold follows the raw
// peak, not the smoothed one, so a hold mark can sit above its smoothed bar.
void smooth_and_hold(LevelsDisplay& d, const MeterSnapshot& s, float dt) {
    const Readings r = readings_of(s);
    const float g = follow_gain(kSmoothingRate, dt);
    for (std::size_t c = 0; c < kLevelChannels; ++c) {
        smooth_level(d.smoothed_peak[c], r.peak[c], g);
        smooth_level(d.smoothed_rms[c], r.rms[c], g);
        hold_level(d.peak_hold[c], d.hold_timer_ms[c], r.peak[c], kHoldFall, dt);
    }
}

// The target's true-peak maximum when a target is given and sets one; otherwise −1 dBTP.
float peak_ceiling(const ReferenceTarget* t) {
    return t && t->true_peak_max_dbtp ? *t->true_peak_max_dbtp : kDefaultCeiling;
}

std::uint64_t overs_total(const MeterSnapshot& s) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Saturating sum: when left > max − right the real sum would wrap, so max is returned instead.
    // For example, left = max − 1 and right = 5 gives max − 5 < max − 1, so the result is max.
    return s.overs_left > most - s.overs_right ? most : s.overs_left + s.overs_right;
}

// The RMS column shows the louder of left and right. OVERS turns to the danger colour at the first
// over.
void draw_header(const PanelFrame& f, const Theme& theme, const MeterSnapshot& s) {
    const std::uint64_t overs = overs_total(s);
    const HeaderColumn columns[] = {
        {"TP", reading_text(s.true_peak_max),
         s.true_peak_max > kDangerPeak ? theme.series_danger : theme.plot_text},
        // std::fmax ignores a NaN side.
        {"RMS", reading_text(std::fmax(s.rms_left, s.rms_right)), theme.plot_text},
        {"CREST", reading_text(s.crest), theme.plot_text},
        {"PLR", reading_text(s.plr), theme.plot_text},
        {"OVERS", fmt::format("{}", overs), overs > 0 ? theme.series_danger : theme.plot_text},
    };
    paint_reading_header(f.painter, f.rect, columns, theme);
}

// Grid lines first, then the tick labels, then the stronger 0 dB line over the grid, and last the
// dashed ceiling line on top of everything.
void draw_scale(const PanelFrame& f, const Theme& theme, MeterSpan m, float ceiling) {
    const float x0 = f.rect.Min.x + kMeterLeft, x1 = f.rect.Min.x + kMeterRight;
    for (float d : kMeterTicks)
        paint_line(f.painter, ImVec2(x0, m.y(d)), ImVec2(x1, m.y(d)), 1, theme.plot_grid);
    paint_meter_tick_labels(f.painter, m, f.rect.Min.x + 2, theme);
    paint_line(f.painter, ImVec2(x0, m.y(0)), ImVec2(x1, m.y(0)), 1, theme.plot_grid_strong);
    paint_dashed_line(f.painter, ImVec2(x0, m.y(ceiling)), ImVec2(x1, m.y(ceiling)), 1,
                      theme.plot_label_strong, 4, 3);
}

void draw_bar(const PanelFrame& f, const Theme& theme, MeterSpan m, std::size_t i, float peak,
              float rms, float hold) {
    const Painter& p = f.painter;
    // Bar i's left edge, spaced 40 apart from 30 past the panel's left edge.
    const float x0 = f.rect.Min.x + kBarLeft + kBarStep * static_cast<float>(i);
    const float x1 = x0 + kBarWidth;
    paint_rect(p, ImRect(x0, m.top, x1, m.bottom()), 0, theme.plot_border);
    // Each layer is skipped for a non-finite value, so a silent channel shows only the empty
    // outline.
    if (std::isfinite(peak)) meter_bar(p, ImRect(x0, m.y(peak), x1, m.bottom()), theme, 80);
    if (std::isfinite(rms)) {
        meter_bar(p, ImRect(x0 + kRmsInset, m.y(rms), x1 - kRmsInset, m.bottom()), theme, 255);
    }
    // The stem is drawn only when the RMS level's y lies more than half a unit below the hold's y,
    // so no stub appears when the two meet.
    if (std::isfinite(rms) && std::isfinite(hold) && m.y(rms) - m.y(hold) > 0.5f) {
        // A stem beside the bar from the hold down to the RMS level: outside
        // on the left for right and side, on the right for left and mid.
        const float xs = i % 2 == 1 ? x0 - 5 : x0 + kBarWidth + 3;
        paint_rect(p, ImRect(xs, m.y(hold), xs + 2, m.y(rms)), 0, theme.plot_text_soft);
    }
    if (std::isfinite(hold)) {
        // A two-unit-tall mark centred on the hold level, in the danger colour above −1 dBTP.
        const Color c = hold > kDangerPeak ? theme.plot_danger : theme.plot_text_mid;
        paint_rect(p, ImRect(x0, m.y(hold) - 1, x1, m.y(hold) + 1), 0, c);
    }
    // Left out where the meter reaches the panel's bottom.
    LabelLane caption{p.clip, std::nullopt};
    paint_lane_text(p, caption, ImVec2(x0 + kBarWidth / 2, m.bottom() + 8),
                    TextAnchor::CenterCenter, kCaptions[i], 10, theme.plot_label);
}

}  // namespace

// Updates the smoothed levels and holds before painting, so this frame's bars already include this
// snapshot.
void draw_levels(ModulesState& state, const PanelContext& context) {
    const MeterSnapshot& s = context.snapshot;
    const Theme& theme = context.theme;
    LevelsDisplay& d = state.levels_display;
    smooth_and_hold(d, s, frame_ms());
    const float ceiling = peak_ceiling(context.target);

    const PanelFrame f = panel_frame(theme);
    draw_header(f, theme, s);
    const float mt = f.rect.Min.y + 42;
    // The meter starts 42 below the panel's top and leaves 16 at the bottom for the captions, with
    // a height of at least 20. For a rect from y 100 to 300, the height is 300 − 16 − 142 = 142;
    // for 100 to 150 it would be −8, so it becomes 20.
    const MeterSpan m{mt, std::max(f.rect.Max.y - 16 - mt, 20.0f)};
    draw_scale(f, theme, m, ceiling);
    for (std::size_t i = 0; i < kLevelChannels; ++i) {
        draw_bar(f, theme, m, i, d.smoothed_peak[i], d.smoothed_rms[i], d.peak_hold[i]);
    }
}

}  // namespace ostrel
