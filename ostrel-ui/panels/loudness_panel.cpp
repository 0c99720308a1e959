// Loudness: momentary and short-term bars against the selected target, the
// integrated marker, holds, and the short-term history.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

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

// The momentary and short-term values each get their own per-millisecond rate, which becomes a
// gain with the frame time in smooth_and_hold.
constexpr float kMomentaryRate = 0.05f;  // per ms
constexpr float kShortTermRate = 0.06f;
// Both holds fall at 6 dB per second, half the speed of the levels panel's holds.
constexpr float kHoldFall = 6.0f;  // dB per second
constexpr float kDefaultTarget = -14.0f;
// With the default target of −14, a bar counts as loud above −13 LUFS.
constexpr float kLoudAbove = 1.0f;  // LU over the target that counts as too loud

// Bars start at 30 and 64 with width 22, so they end at 52 and 86, inside the grid's 26 to 116.
// The history starts at 126.
constexpr float kMeterLeft = 26, kMeterRight = 116;
constexpr float kBarLeft = 30, kBarStep = 34, kBarWidth = 22;
constexpr float kHistoryLeft = 126;
constexpr float kHistoryMinWidth = 20;
// Non-finite history entries are plotted at this level, so the line drops instead of breaking.
constexpr float kHistoryFloor = -96.0f;  // where a gap in the history is drawn

struct Bar {
    float smoothed;
    float hold;
    const char* caption;
};

// Each value gets its own gain, and each hold follows the raw snapshot value, not the smoothed
// one.
void smooth_and_hold(LoudnessDisplay& d, const MeterSnapshot& s, float dt) {
    smooth_level(d.smoothed_momentary, s.momentary, follow_gain(kMomentaryRate, dt));
    smooth_level(d.smoothed_short_term, s.short_term, follow_gain(kShortTermRate, dt));
    hold_level(d.hold_momentary, d.hold_timer_momentary_ms, s.momentary, kHoldFall, dt);
    hold_level(d.hold_short_term, d.hold_timer_short_term_ms, s.short_term, kHoldFall, dt);
}

// −14 LUFS when there is no target or the target sets no loudness.
float loudness_target(const ReferenceTarget* t) { return t && t->lufs ? *t->lufs : kDefaultTarget; }

void draw_header(const PanelFrame& f, const Theme& theme, const MeterSnapshot& s) {
    const Color c = theme.plot_text;
    const HeaderColumn columns[] = {
        {"M", loudness_text(s.momentary), c},
        {"S", loudness_text(s.short_term), c},
        {"I", loudness_text(s.integrated), c},
        {"LRA", reading_text(s.loudness_range), c},
    };
    paint_reading_header(f.painter, f.rect, columns, theme);
}

// Only the grid, the tick labels and the dashed target line; this scale has no separate 0 dB line.
void draw_scale(const PanelFrame& f, const Theme& theme, MeterSpan m, float target) {
    const float x0 = f.rect.Min.x;
    for (float d : kMeterTicks) {
        paint_line(f.painter, ImVec2(x0 + kMeterLeft, m.y(d)), ImVec2(x0 + kMeterRight, m.y(d)), 1,
                   theme.plot_grid);
    }
    paint_meter_tick_labels(f.painter, m, x0 + 2, theme);
    paint_dashed_line(f.painter, ImVec2(x0 + kMeterLeft, m.y(target)),
                      ImVec2(x0 + kMeterRight, m.y(target)), 1, theme.plot_label_strong, 4, 3);
}

// The integrated marker is drawn across both bars, reaching 5 past each side, so it reads as one
// level across the pair.
void draw_bar(const PanelFrame& f, const Theme& theme, MeterSpan m, float x0, const Bar& b,
              float target, float integrated) {
    const Painter& p = f.painter;
    const float x1 = x0 + kBarWidth;
    paint_rect(p, ImRect(x0, m.top, x1, m.bottom()), 0, theme.plot_border);
    if (std::isfinite(b.smoothed)) {
        // A loud bar is drawn fully opaque (255 instead of 220). It also gets a translucent danger
        // band from its top down to the target line, marking how far it overshoots.
        const bool loud = b.smoothed > target + kLoudAbove;
        meter_bar(p, ImRect(x0, m.y(b.smoothed), x1, m.bottom()), theme, loud ? 255 : 220);
        if (loud) {
            paint_rect(p, ImRect(x0, m.y(b.smoothed), x1, m.y(target)), 0,
                       at_alpha(theme.danger, 140));
        }
    }
    if (std::isfinite(integrated)) {
        const float y = m.y(integrated);
        // A 4-tall dark band under a 2-tall trace-coloured line keeps the marker visible over a
        // bright bar.
        paint_rect(p, ImRect(x0 - 5, y - 2, x1 + 5, y + 2), 0, at_alpha(kBlack, 102));
        paint_rect(p, ImRect(x0 - 5, y - 1, x1 + 5, y + 1), 0, theme.plot_trace);
    }
    if (std::isfinite(b.hold)) {
        paint_rect(p, ImRect(x0, m.y(b.hold) - 1, x1, m.y(b.hold) + 1), 0, theme.plot_text_mid);
    }
    // Left out where the meter reaches the panel's bottom.
    LabelLane caption{p.clip, std::nullopt};
    paint_lane_text(p, caption, ImVec2(x0 + kBarWidth / 2, m.bottom() + 9),
                    TextAnchor::CenterCenter, b.caption, 10, theme.plot_label);
}

void draw_history(const PanelFrame& f, const Theme& theme, MeterSpan m, float target,
                  const FixedRing<float, kShortTermCapacity>& ring) {
    const float hx = f.rect.Min.x + kHistoryLeft;
    const float hw = f.rect.Max.x - 4 - hx;
    // The negated test also bails out when the width is NaN, not just when it is 20 or less.
    if (!(hw > kHistoryMinWidth)) return;
    const Painter& p = f.painter;
    paint_rect(p, ImRect(hx, m.top, hx + hw, m.bottom()), 0, Color{}, Stroke{1, theme.plot_grid});
    paint_dashed_line(p, ImVec2(hx, m.y(target)), ImVec2(hx + hw, m.y(target)), 1,
                      theme.plot_label_strong, 4, 3);
    // A line needs at least two points, so a ring with one entry draws only the frame and the
    // target.
    if (ring.size() > 1) {
        std::array<ImVec2, kShortTermCapacity> points;
        // x is scaled by the capacity minus one, not by the current size, so a partly filled ring
        // covers only its share of the width; one filled to half its capacity reaches about
        // halfway.
        constexpr float kLastIndex = static_cast<float>(kShortTermCapacity - 1);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const float v = std::isfinite(ring[i]) ? ring[i] : kHistoryFloor;
            points[i] = ImVec2(hx + static_cast<float>(i) / kLastIndex * hw, m.y(v));
        }
        paint_polyline(p, std::span(points.data(), ring.size()), 1.25f, theme.plot_trace);
    }
    LabelLane inside_history{ImRect(hx, m.top, hx + hw, m.bottom()), std::nullopt};
    paint_lane_text(p, inside_history, ImVec2(hx + 4, m.top + 8), TextAnchor::LeftCenter,
                    "short-term history", 9, theme.plot_label);
}

}  // namespace

// Pushes one short-term value into the ring on every call, so the time the history covers depends
// on how often this panel is drawn.
void draw_loudness(ModulesState& state, const PanelContext& context) {
    const MeterSnapshot& s = context.snapshot;
    const Theme& theme = context.theme;
    LoudnessDisplay& d = state.loudness_display;
    smooth_and_hold(d, s, frame_ms());
    state.short_term_ring.push(s.short_term);
    const float target = loudness_target(context.target);

    const PanelFrame f = panel_frame(theme);
    draw_header(f, theme, s);
    const float mt = f.rect.Min.y + 40;
    // The meter starts 40 below the top, keeps 18 at the bottom for the captions, and is never
    // less than 20 tall.
    const MeterSpan m{mt, std::max(f.rect.Max.y - 18 - mt, 20.0f)};
    draw_scale(f, theme, m, target);
    const Bar bars[] = {{d.smoothed_momentary, d.hold_momentary, "M"},
                        {d.smoothed_short_term, d.hold_short_term, "S"}};
    for (int k = 0; k < 2; ++k) {
        const float x0 = f.rect.Min.x + kBarLeft + kBarStep * static_cast<float>(k);
        draw_bar(f, theme, m, x0, bars[k], target, s.integrated);
    }
    draw_history(f, theme, m, target, state.short_term_ring);
}

}  // namespace ostrel
