// Waveform, Scope, Goniometer and Correlation: the panels that draw the
// signal itself. A NaN or infinite sample is drawn as silence, as the bit
// activity counts it, so one bad sample never puts a non-finite point on the
// painter.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/level_db.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/analysis/sample_history.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

constexpr float kLabelSize = 9.0f;
constexpr std::uint8_t kEnvelopeAlpha = 120;
constexpr std::uint8_t kDotAlpha = 90;
constexpr float kDotHalf = 0.75f;
constexpr std::size_t kScopeFrames = 4096;
constexpr std::size_t kScopeMinFrames = 16;
constexpr std::size_t kGoniometerDots = 2048;
constexpr float kHalfSqrt2 = 0.70710677f;
constexpr float kSmoothingStep = 0.2f;  // per draw of the Correlation panel

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }
float full_scale(float x) { return std::clamp(x, -1.0f, 1.0f); }

// Edges count as inside; a NaN coordinate is outside.
bool inside(const ImRect& r, ImVec2 p) {
    return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y;
}

// --- Waveform ---------------------------------------------------------------

struct Lane {
    float top, centre, scale;
};

Lane waveform_lane(const ImRect& plot, int lane) {
    const float hl = (plot.GetHeight() - 6.0f) * 0.5f;
    const float top = plot.Min.y + 2.0f + static_cast<float>(lane) * (hl + 2.0f);
    return {top, top + hl * 0.5f, hl * 0.48f};
}

// One channel of a column as drawn: a NaN extreme (left by a column of NaN
// samples only) is 0 and an infinite one full scale; a non-finite RMS is 0.
struct LaneColumn {
    float min, max, rms;
};

LaneColumn lane_column(const WaveColumn& c, int lane) {
    const auto extreme = [](float x) { return std::isnan(x) ? 0.0f : full_scale(x); };
    const auto rms = [](float x) { return std::clamp(finite_or_zero(x), 0.0f, 1.0f); };
    if (lane == 0) return {extreme(c.min_left), extreme(c.max_left), rms(c.rms_left)};
    return {extreme(c.min_right), extreme(c.max_right), rms(c.rms_right)};
}

// The n newest columns, the newest against the right edge.
void draw_waveform_lane(const PanelFrame& frame, const Theme& t, const ModulesState& state,
                        std::size_t n, int lane) {
    const ImRect& r = frame.rect;
    const Lane l = waveform_lane(r, lane);
    const Color colour = lane == 0 ? t.series1 : t.series2;
    paint_line(frame.painter, {r.Min.x, l.centre}, {r.Max.x, l.centre}, 1.0f, t.plot_grid);
    {
        QuadMesh mesh(frame.painter);
        const Color envelope = at_alpha(colour, kEnvelopeAlpha);
        const std::size_t head = state.wave_head % kWaveColumns;
        for (std::size_t j = 0; j < n; ++j) {
            const LaneColumn v =
                lane_column(state.wave_history[(head + kWaveColumns - n + j) % kWaveColumns], lane);
            const float x = r.Max.x - static_cast<float>(n - j);
            mesh_quad(mesh, {x, l.centre - v.max * l.scale}, {x + 1.0f, l.centre - v.min * l.scale},
                      envelope);
            mesh_quad(mesh, {x, l.centre - v.rms * l.scale}, {x + 1.0f, l.centre + v.rms * l.scale},
                      colour);
        }
    }
    paint_text(frame.painter, {r.Min.x + 4.0f, l.top + 9.0f}, TextAnchor::LeftCenter,
               lane == 0 ? "L" : "R", kLabelSize, t.plot_label);
}

// --- Scope ------------------------------------------------------------------

float mono_at_age(const SampleHistory& h, std::size_t age) {
    const StereoFrame f = sample_history_at_age(h, age);
    return (f[0] + f[1]) * 0.5f;
}

// The first rising zero crossing of the mono signal in the older half of
// the n newest frames, searching forward in time from the oldest; 0 when
// there is none. NaN compares false, so it never starts a crossing.
std::size_t scope_trigger(const SampleHistory& h, std::size_t n) {
    for (std::size_t d = 1; d < n / 2; ++d) {
        if (mono_at_age(h, n - d) <= 0.0f && mono_at_age(h, n - d - 1) > 0.0f) return d;
    }
    return 0;
}

// --- Correlation ------------------------------------------------------------

// 10^(x / 20) of a finite level above the floor, else 0 (the floor stands
// for silence); in 64 bits, where the squares of any level a meter reports
// stay finite.
double gain_of_db(float db) {
    return std::isfinite(db) && above_floor(db) ? std::pow(10.0, db / 20.0) : 0.0;
}

// Width is a share of mid and side; with both at the floor there is none.
bool width_defined(const MeterSnapshot& s) {
    return above_floor(s.rms_mid) || above_floor(s.rms_side);
}

double balance_of(const MeterSnapshot& s) {
    const double l = gain_of_db(s.rms_left), r = gain_of_db(s.rms_right);
    return l + r > 1e-9 ? (r - l) / (l + r) : 0.0;
}

double width_of(const MeterSnapshot& s) {
    const double m = gain_of_db(s.rms_mid), side = gain_of_db(s.rms_side);
    const double power = m * m + side * side;
    return power > 1e-12 ? side * side / power : 0.0;
}

// One step of 0.2 towards x. A step that would not be finite is skipped,
// so one bad reading (∞/∞ in the meter's correlation window) cannot leave
// the display NaN for the rest of the session.
void smooth_towards(float& s, float x) {
    const float next = s + (x - s) * kSmoothingStep;
    if (std::isfinite(next)) s = next;
}

void stereo_display_update(StereoDisplay& d, const MeterSnapshot& s) {
    smooth_towards(d.correlation, s.correlation);
    smooth_towards(d.balance, static_cast<float>(balance_of(s)));
    smooth_towards(d.width, static_cast<float>(width_of(s)));
}

struct GaugeRow {
    float x0, x1, xc, hw, y;
};

GaugeRow gauge_row(const ImRect& r, int k) {
    const float rh = std::clamp(r.GetHeight() / 3.0f, 26.0f, 48.0f);
    const float x0 = r.Min.x + 8.0f, x1 = r.Max.x - 8.0f;
    return {x0, x1, (x0 + x1) * 0.5f, (x1 - x0) * 0.5f,
            r.Min.y + 8.0f + static_cast<float>(k) * rh};
}

// Caption, value, gauge and centre tick of one row.
void draw_gauge(const Painter& p, const Theme& t, const GaugeRow& g, std::string_view caption,
                std::string_view value) {
    paint_text(p, {g.x0, g.y}, TextAnchor::LeftCenter, caption, 9.5f, t.plot_label);
    paint_text(p, {g.x1, g.y}, TextAnchor::RightCenter, value, 10.0f, t.plot_text,
               TextFamily::Monospace);
    paint_rect(p, ImRect(g.x0, g.y + 6.0f, g.x1, g.y + 16.0f), 2.0f, t.plot_border);
    paint_line(p, {g.xc, g.y + 6.0f}, {g.xc, g.y + 16.0f}, 1.0f, t.plot_grid_strong);
}

void draw_marker(const Painter& p, const GaugeRow& g, float v, Color c) {
    const float x = g.xc + v * (g.hw - 2.0f);
    paint_rect(p, ImRect(x - 2.0f, g.y + 7.0f, x + 2.0f, g.y + 15.0f), 1.0f, c);
}

Color correlation_colour(const Theme& t, float v) {
    if (v < 0.0f) return t.series_danger;
    if (v < 0.5f) return t.series_warn;
    return t.series3;
}

// A short number as text in a buffer of the caller's.
template <typename... Args>
std::string_view format_into(std::span<char> buffer, fmt::format_string<Args...> f,
                             Args&&... args) {
    const auto out = fmt::format_to_n(buffer.data(), buffer.size(), f, std::forward<Args>(args)...);
    return {buffer.data(), static_cast<std::size_t>(out.out - buffer.data())};
}

}  // namespace

void draw_waveform(ModulesState& state, const PanelContext& context) {
    const PanelFrame frame = panel_frame(context.theme);
    const std::size_t n = std::min<std::size_t>(
        state.wave_filled, saturating_cast<std::size_t>(frame.rect.GetWidth()));
    draw_waveform_lane(frame, context.theme, state, n, 0);
    draw_waveform_lane(frame, context.theme, state, n, 1);
}

void draw_scope(ModulesState&, const PanelContext& context) {
    const Theme& t = context.theme;
    const PanelFrame frame = panel_frame(t);
    const ImRect& r = frame.rect;
    const float cy = (r.Min.y + r.Max.y) * 0.5f;
    const float amplitude = r.GetHeight() * 0.48f;
    paint_line(frame.painter, {r.Min.x, cy}, {r.Max.x, cy}, 1.0f, t.plot_grid_strong);

    const SampleHistory& h = context.history;
    if (h.filled < kScopeMinFrames) return;
    const std::size_t n = std::min(h.filled, kScopeFrames);
    const std::size_t d = scope_trigger(h, n);
    const std::size_t span = std::min(n / 2, n - d);
    const std::size_t cols = saturating_cast<std::size_t>(r.GetWidth());
    // Column i shows the frame ⌊i × span / cols⌋ after the crossing.
    const auto trace = [&](std::size_t channel) {
        return [&, channel](std::size_t i) {
            const StereoFrame f = sample_history_at_age(h, n - d - 1 - i * span / cols);
            return ImVec2(r.Min.x + static_cast<float>(i),
                          cy - full_scale(finite_or_zero(f[channel])) * amplitude);
        };
    };
    paint_polyline_by(frame.painter, cols, trace(1), 1.1f, t.series2);
    paint_polyline_by(frame.painter, cols, trace(0), 1.2f, t.series1);
}

void draw_goniometer(ModulesState&, const PanelContext& context) {
    const Theme& t = context.theme;
    const PanelFrame frame = panel_frame(t);
    const Painter& p = frame.painter;
    const ImRect& rect = frame.rect;
    const ImVec2 c = rect.GetCenter();
    const float radius = std::fmin(rect.GetWidth(), rect.GetHeight()) * 0.5f - 12.0f;
    const float q = kHalfSqrt2 * radius;

    paint_line(p, {c.x, c.y - radius}, {c.x, c.y + radius}, 1.0f, t.plot_grid_strong);
    paint_line(p, {c.x - radius, c.y}, {c.x + radius, c.y}, 1.0f, t.plot_grid);
    paint_line(p, {c.x - q, c.y - q}, {c.x + q, c.y + q}, 1.0f, t.plot_grid_strong);
    paint_line(p, {c.x + q, c.y - q}, {c.x - q, c.y + q}, 1.0f, t.plot_grid_strong);

    paint_text(p, {c.x - q - 4.0f, c.y - q - 4.0f}, TextAnchor::RightBottom, "+L", kLabelSize,
               t.plot_label);
    paint_text(p, {c.x + q + 4.0f, c.y - q - 4.0f}, TextAnchor::LeftBottom, "+R", kLabelSize,
               t.plot_label);
    paint_text(p, {c.x, c.y - radius - 2.0f}, TextAnchor::CenterBottom, "M", kLabelSize,
               t.plot_label);
    paint_text(p, {rect.Min.x + 4.0f, c.y + 10.0f}, TextAnchor::LeftCenter, "out of phase",
               kLabelSize, t.plot_label);
    paint_text(p, {rect.Max.x - 4.0f, c.y + 10.0f}, TextAnchor::RightCenter, "out of phase",
               kLabelSize, t.plot_label);

    const SampleHistory& h = context.history;
    const Color dot = at_alpha(t.accent, kDotAlpha);
    const std::size_t dots = std::min(h.filled, kGoniometerDots);
    QuadMesh mesh(p);
    for (std::size_t age = 0; age < dots; ++age) {
        const StereoFrame f = sample_history_at_age(h, age);
        const float l = finite_or_zero(f[0]), r = finite_or_zero(f[1]);
        const ImVec2 at(c.x + q * (r - l), c.y - q * (l + r));
        if (!inside(rect, at)) continue;
        mesh_quad(mesh, at - ImVec2(kDotHalf, kDotHalf), at + ImVec2(kDotHalf, kDotHalf), dot);
    }
}

void draw_correlation(ModulesState& state, const PanelContext& context) {
    StereoDisplay& d = state.stereo_display;
    stereo_display_update(d, context.snapshot);

    const Theme& t = context.theme;
    const PanelFrame frame = panel_frame(t);
    const Painter& p = frame.painter;
    char text[16];

    const float correlation = full_scale(d.correlation);
    const GaugeRow g0 = gauge_row(frame.rect, 0);
    draw_gauge(p, t, g0, "Correlation  (−1 ↔ +1)", format_into(text, "{:+.2f}", correlation));
    draw_marker(p, g0, correlation, correlation_colour(t, correlation));

    const float balance = full_scale(d.balance);
    const GaugeRow g1 = gauge_row(frame.rect, 1);
    draw_gauge(p, t, g1, "Balance  L ↔ R", format_into(text, "{:+.2f}", balance));
    draw_marker(p, g1, balance, t.plot_trace);

    const float width = std::clamp(d.width, 0.0f, 1.0f);
    const GaugeRow g2 = gauge_row(frame.rect, 2);
    draw_gauge(p, t, g2, "Width",
               width_defined(context.snapshot) ? format_into(text, "{:.0f}%", 100.0f * width)
                                               : std::string_view("—"));
    const float h = std::max(g2.hw * width, 1.0f);
    paint_rect(p, ImRect(g2.xc - h, g2.y + 6.0f, g2.xc + h, g2.y + 16.0f), 2.0f, t.plot_trace);
}

}  // namespace ostrel
