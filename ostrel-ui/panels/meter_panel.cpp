// Meter: a compact two-channel sample-peak and RMS meter on a linear scale
// from −60 to +6 dB, straight from the snapshot without smoothing or holds.
#include <algorithm>
#include <array>
#include <cmath>

#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/label_lane.hpp"
#include "ostrel-ui/panels/level_meter.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

constexpr float kMeterFrameRadius = 6.0f;
// The range is +6 − (−60) = 66 dB.
constexpr float kFloorDb = -60.0f, kRangeDb = 66.0f;  // −60 … +6 dB
constexpr std::array<float, 7> kTicks{6, 0, -12, -24, -36, -48, -60};
constexpr float kBarGap = 6;

struct Plot {
    float left, right, top, bottom;
    // NaN passes through; meter_bar draws nothing for it.
    float y(float db) const {
        // Maps dB linearly onto the plot, clamped to its ends. With bottom 200 and top 100, −27 dB
        // gives (33/66) = 0.5 and so y 150, while +10 dB clamps to 1 and gives y 100.
        return bottom - std::clamp((db - kFloorDb) / kRangeDb, 0.0f, 1.0f) * (bottom - top);
    }
};

struct Channel {
    float peak;
    float rms;
    const char* caption;
};

// The labels go from the bottom up, so that on a short meter 0 dB keeps its
// label and +6 gives way.
void draw_ticks(const PanelFrame& f, const Theme& theme, const Plot& p) {
    for (float d : kTicks) {
        // The 0 dB line uses the strong grid colour, and every other tick uses the plain one.
        paint_line(f.painter, ImVec2(p.left, p.y(d)), ImVec2(p.right, p.y(d)), 1,
                   d == 0 ? theme.grid_strong : theme.grid);
    }
    LabelLane labels;
    for (auto d = std::rbegin(kTicks); d != std::rend(kTicks); ++d) {
        paint_lane_text(f.painter, labels, ImVec2(f.rect.Min.x + 2, p.y(*d)),
                        TextAnchor::LeftCenter, meter_tick_label(*d), 8, theme.text_faint,
                        TextFamily::Monospace);
    }
}

void draw_channel(const PanelFrame& f, const Theme& theme, const Plot& p, float x0, float bw,
                  const Channel& c) {
    const Painter& painter = f.painter;
    const float x1 = x0 + bw;
    paint_rect(painter, ImRect(x0, p.top, x1, p.bottom), 2, theme.border);
    // The peak bar at alpha 80 goes first, with the opaque RMS bar painted over it. Neither is
    // checked for finiteness here because meter_bar skips NaN.
    meter_bar(painter, ImRect(x0, p.y(c.peak), x1, p.bottom), theme, 80);
    meter_bar(painter, ImRect(x0, p.y(c.rms), x1, p.bottom), theme, 255);
    // The line marks the peak's top edge over both bars; unlike the bars, it is guarded
    // explicitly.
    if (std::isfinite(c.peak)) {
        paint_line(painter, ImVec2(x0, p.y(c.peak)), ImVec2(x1, p.y(c.peak)), 1.5f,
                   theme.plot_text_mid);
    }
    // The caption sits on the left and the peak reading on the right, on a shared row 8 above the
    // panel's bottom, inside the 15 that the plot leaves free.
    const float text_y = f.rect.Max.y - 8;
    paint_text(painter, ImVec2(x0 + 2, text_y), TextAnchor::LeftCenter, c.caption, 8.5f,
               theme.text_faint, TextFamily::Monospace);
    paint_text(painter, ImVec2(x1 - 2, text_y), TextAnchor::RightCenter, reading_text(c.peak), 9.5f,
               theme.text, TextFamily::Monospace);
}

}  // namespace

// The module state is unused: the values come straight from the snapshot, with nothing smoothed or
// held between frames.
void draw_meter(ModulesState&, const PanelContext& context) {
    const MeterSnapshot& s = context.snapshot;
    const Theme& theme = context.theme;
    const PanelFrame f = panel_frame(theme, FrameSense::Hover, kMeterFrameRadius);
    // The plot is inset 26 on the left for the tick labels and 15 at the bottom for the text row.
    const Plot p{f.rect.Min.x + 26, f.rect.Max.x - 4, f.rect.Min.y + 4, f.rect.Max.y - 15};
    draw_ticks(f, theme, p);
    // Two equal bars with a 6 gap between them. For a plot 100 wide, bw = (100 − 6)/2 = 47, and
    // the second bar starts 53 from the left.
    const float bw = (p.right - p.left - kBarGap) / 2;
    const Channel channels[] = {{s.sample_peak_left, s.rms_left, "L"},
                                {s.sample_peak_right, s.rms_right, "R"}};
    for (int i = 0; i < 2; ++i) {
        draw_channel(f, theme, p, p.left + static_cast<float>(i) * (bw + kBarGap), bw, channels[i]);
    }
}

}  // namespace ostrel
