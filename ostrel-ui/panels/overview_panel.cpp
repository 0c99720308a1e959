// Overview: a round loudness map. Level rings from −60 dB (inner circle) to
// 0 dB (outer), the target's rings, an integrated-loudness gauge around it,
// and either the loaded file's loudness and peak contours growing with
// playback or a rolling 60-second ring of the live signal.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/cut_text.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/file_panels.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
constexpr float kTop = -kPi / 2;  // angles start at the top, clockwise on screen

constexpr float kDialMargin = 16.0f;
constexpr float kInnerFraction = 0.22f;
constexpr float kFloorDb = -60.0f;
constexpr std::array<float, 6> kLevelRings{-60, -48, -36, -24, -12, 0};
constexpr float kGaugeGap = 7.0f;
constexpr float kGaugeWidth = 3.5f;
constexpr float kGaugeFloorLufs = -24.0f;
constexpr float kGaugeShown = 0.005f;
constexpr float kOverSlack = 0.1f;
constexpr float kCentreTextSize = 22.0f;
constexpr float kCaptionSize = 8.5f;
constexpr float kCaptionDrop = 18.0f;  // the caption's centre below the number's
constexpr const char* kCaption = "LUFS INT";
// Space kept between the readout and the gauge.
constexpr float kReadoutClearance = 2.0f;
constexpr float kHistorySeconds = 60.0f;
constexpr float kGaugeTickReach = 4.0f;  // past the track's middle, outwards
// The file's name and, below it, which channels were measured.
constexpr float kCaptionInset = 6.0f;
const ImVec2 kNameAt{kCaptionInset, 9};
const ImVec2 kMeasuredAt{kCaptionInset, 21};

struct Dial {
    ImVec2 centre;
    float outer = 0;  // R: 0 dB
    float inner = 0;  // r_in: −60 dB and below
};

Dial dial_at(ImVec2 centre, const ImRect& plot) {
    const float outer = std::min(plot.GetWidth(), plot.GetHeight()) * 0.5f - kDialMargin;
    return {centre, outer, kInnerFraction * outer};
}

// The integrated readout: the number and its caption below it.
struct Readout {
    std::string number;
    ImVec2 number_size, caption_size;
    ImVec2 at;                 // the number's centre
    bool number_shown = true;  // false where it does not fit
    bool caption_shown = true;
};

Readout readout_of(double integrated) {
    Readout r;
    r.number =
        std::isfinite(integrated) ? fmt::format("{:.1f}", integrated) : std::string(kMissingText);
    r.number_size = text_size(r.number, kCentreTextSize, TextFamily::Monospace);
    r.caption_size = text_size(kCaption, kCaptionSize, TextFamily::Monospace);
    return r;
}

// The farthest corner of a text of `size` centred at `offset` from a point.
float corner_distance(ImVec2 offset, ImVec2 size) {
    const float dx = std::abs(offset.x) + size.x * 0.5f;
    const float dy = std::abs(offset.y) + size.y * 0.5f;
    return std::sqrt(dx * dx + dy * dy);
}

// The room inside the gauge's track.
float clear_radius(const Dial& d) {
    return d.outer + kGaugeGap - kGaugeWidth * 0.5f - kReadoutClearance;
}

float readout_width(const Readout& r) { return std::max(r.number_size.x, r.caption_size.x); }

ImVec2 readout_span(const Readout& r) {
    return {readout_width(r), r.number_size.y * 0.5f + kCaptionDrop + r.caption_size.y * 0.5f};
}

// Where the dial and the readout go.
struct OverviewLayout {
    Dial dial;
    Readout readout;
};

// The readout sits in the dial's centre where it fits inside the gauge. On
// a plot too low for that, the dial moves to the right end and the readout
// stands beside it where there is room; else the dial stays in the centre
// and shows as much of the readout as fits inside the gauge.
OverviewLayout overview_layout(const ImRect& plot, double integrated) {
    Readout r = readout_of(integrated);
    const Dial centred = dial_at(plot.GetCenter(), plot);
    const float room = clear_radius(centred);
    const bool number_fits = corner_distance({}, r.number_size) <= room;
    if (number_fits && corner_distance({0, kCaptionDrop}, r.caption_size) <= room) {
        r.at = centred.centre;
        return {centred, r};
    }
    const float half = std::min(plot.GetWidth(), plot.GetHeight()) * 0.5f;
    const Dial right = dial_at(ImVec2(plot.Max.x - half, plot.GetCenter().y), plot);
    const float dial_left = right.centre.x - (right.outer + kGaugeGap + kGaugeWidth * 0.5f);
    const ImVec2 span = readout_span(r);
    const float side = dial_left - kReadoutClearance - plot.Min.x;
    if (span.x <= side && span.y <= plot.GetHeight()) {
        const float top = plot.GetCenter().y - span.y * 0.5f;
        r.at = ImVec2(plot.Min.x + side * 0.5f, top + r.number_size.y * 0.5f);
        return {right, r};
    }
    r.at = centred.centre;
    r.number_shown = number_fits;
    r.caption_shown = false;
    return {centred, r};
}

// rad(v); NaN passes through, so callers hand in finite values only.
float dial_radius(const Dial& d, float db) {
    return d.inner + std::clamp((db - kFloorDb) / -kFloorDb, 0.0f, 1.0f) * (d.outer - d.inner);
}

ImVec2 polar(ImVec2 centre, float radius, float angle) {
    return centre + ImVec2(std::cos(angle), std::sin(angle)) * radius;
}

// The points of one polyline, gathered without allocating. A line longer
// than the buffer goes to the painter in pieces that share their end points.
struct Pen {
    const Painter& painter;
    float width;
    Color color;
    std::array<ImVec2, kMaxAnalysisPoints + 1> points{};
    std::size_t count = 0;
};

void pen_lift(Pen& pen) {
    paint_polyline(pen.painter, std::span(pen.points).first(pen.count), pen.width, pen.color);
    pen.count = 0;
}

void pen_to(Pen& pen, ImVec2 point) {
    if (pen.count == pen.points.size()) {
        const ImVec2 last = pen.points[pen.count - 1];
        pen_lift(pen);
        pen.points[pen.count++] = last;
    }
    pen.points[pen.count++] = point;
}

void level_rings(const Painter& p, const Dial& d, const Theme& t) {
    for (float v : kLevelRings)
        paint_circle_outline(p, d.centre, dial_radius(d, v), Stroke{1.0f, t.plot_grid});
}

void target_rings(const Painter& p, const Dial& d, const Theme& t, const TargetLimits& limits) {
    if (limits.lufs)
        paint_circle_outline(p, d.centre, dial_radius(d, *limits.lufs),
                             Stroke{1.2f, t.plot_label_strong});
    if (limits.true_peak)
        paint_circle_outline(p, d.centre, dial_radius(d, *limits.true_peak),
                             Stroke{1.0f, t.plot_danger});
}

float gauge_fraction(float lufs) {
    return std::clamp((lufs - kGaugeFloorLufs) / -kGaugeFloorLufs, 0.0f, 1.0f);
}

// Always the live integrated loudness, from −24 to 0 LUFS.
void integrated_gauge(const Painter& p, const Dial& d, const Theme& t, float integrated,
                      const TargetLimits& limits) {
    const float radius = d.outer + kGaugeGap;
    paint_polyline(p, gauge_arc(d.centre, radius, 0, 1), kGaugeWidth, t.border);
    const float f = gauge_fraction(integrated);
    if (f > kGaugeShown) {
        const GaugeArc filled = gauge_arc(d.centre, radius, 0, f);
        paint_polyline(p, filled, kGaugeWidth, t.accent);
        paint_circle(p, filled.back(), kGaugeWidth / 2, t.accent);
    }
    if (limits.lufs) {
        const float a = gauge_angle(gauge_fraction(*limits.lufs));
        paint_line(p, polar(d.centre, radius - kGaugeTickReach, a),
                   polar(d.centre, radius + kGaugeTickReach, a), 1.5f, t.text_dim);
    }
}

void readout_texts(const Painter& p, const Readout& r, const Theme& t, Color colour) {
    if (r.number_shown)
        paint_text(p, r.at, TextAnchor::CenterCenter, r.number, kCentreTextSize, colour,
                   TextFamily::Monospace);
    if (r.caption_shown)
        paint_text(p, r.at + ImVec2(0, kCaptionDrop), TextAnchor::CenterCenter, kCaption,
                   kCaptionSize, t.text_faint, TextFamily::Monospace);
}

// The points left of the gauge on the rows of a caption centred at height
// `y`: up to where the gauge's track and its target tick reach there, or
// to the plot's right edge where they do not reach those rows.
float room_before_gauge(const ImRect& plot, const Dial& d, float x, float y, float height) {
    const float reach = d.outer + kGaugeGap + kGaugeTickReach;
    const float dy =
        std::max({y - height * 0.5f - d.centre.y, d.centre.y - (y + height * 0.5f), 0.0f});
    const float right =
        dy < reach ? d.centre.x - std::sqrt(reach * reach - dy * dy) : plot.Max.x - kCaptionInset;
    return right - kReadoutClearance - x;
}

// A caption at the plot's top left, cut with "…" so that it stops before
// the gauge; left out where not even that fits.
void corner_caption(const Painter& p, const ImRect& plot, const Dial& d, ImVec2 offset,
                    std::string_view text, Color c) {
    const ImVec2 at = plot.Min + offset;
    const float height = text_size(text, kCaptionSize, TextFamily::Monospace).y;
    const float room = room_before_gauge(plot, d, at.x, at.y, height);
    if (room < text_size(kCutMark, kCaptionSize, TextFamily::Monospace).x) return;
    paint_text(p, at, TextAnchor::LeftCenter,
               cut_to_width(text, room, kCaptionSize, TextFamily::Monospace), kCaptionSize, c,
               TextFamily::Monospace);
}

// How far the file has played, 0 to 1.
double play_fraction(const FileAnalysis& a, std::optional<double> position) {
    if (!(a.duration > 0)) return 0;
    return std::clamp(position.value_or(0.0), 0.0, a.duration) / a.duration;
}

// The first m of the file's n points, around the full circle; a value that
// is not finite is left out of its line. A file without points draws none.
void file_contours(const Painter& p, const Dial& d, const Theme& t, const FileAnalysis& a,
                   double frac) {
    const std::size_t n = a.points.size();
    const std::size_t m =
        std::min(n, saturating_cast<std::size_t>(std::ceil(frac * static_cast<double>(n))));
    const auto angle = [&](std::size_t k) {
        return static_cast<float>(k) * kTwoPi / static_cast<float>(n) + kTop;
    };
    Pen peak{p, 1.0f, t.series2};
    for (std::size_t k = 0; k < m; ++k) {
        const float v = a.points[k].peak;
        if (std::isfinite(v))
            pen_to(peak, polar(d.centre, dial_radius(d, std::clamp(v, kFloorDb, 0.0f)), angle(k)));
    }
    pen_lift(peak);
    Pen loudness{p, 1.4f, t.plot_trace};
    for (std::size_t k = 0; k < m; ++k) {
        const float v = a.points[k].loudness;
        if (std::isfinite(v)) pen_to(loudness, polar(d.centre, dial_radius(d, v), angle(k)));
    }
    pen_lift(loudness);
}

void file_mode(const Painter& p, const ImRect& plot, const OverviewLayout& layout, const Theme& t,
               const FileAnalysis& a, std::optional<double> position, const TargetLimits& limits) {
    const Dial& d = layout.dial;
    const double frac = play_fraction(a, position);
    file_contours(p, d, t, a, frac);
    if (frac > 0 && frac < 1) {
        const float angle = static_cast<float>(frac) * kTwoPi + kTop;
        paint_line(p, polar(d.centre, 0.25f * d.outer, angle), polar(d.centre, d.outer, angle),
                   1.0f, t.text_dim);
    }
    // A file whose figures leave channels out is not judged against the target.
    const std::optional<std::string> measured = measured_channels_text(a);
    Color colour = t.text_faint;
    if (limits.lufs && std::isfinite(a.integrated) && !measured)
        colour = a.integrated - *limits.lufs > kOverSlack ? t.danger : t.accent;
    readout_texts(p, layout.readout, t, colour);
    corner_caption(p, plot, d, kNameAt, a.name, t.text_faint);
    if (measured) corner_caption(p, plot, d, kMeasuredAt, *measured, t.warn);
}

// The 240 slots of the loudness history; a slot without a short-term value
// ends the current run, and each run of two or more slots is drawn.
void live_contours(const Painter& p, const Dial& d, const Theme& t, const ModulesState& s) {
    Pen peak{p, 1.0f, t.series2};
    Pen short_term{p, 1.4f, t.plot_trace};
    const auto end_run = [&] {
        pen_lift(peak);
        pen_lift(short_term);
    };
    for (std::size_t k = 0; k < kLoudnessSlots; ++k) {
        const LoudnessPoint& slot = s.loudness_history[k];
        if (!std::isfinite(slot.short_term)) {
            end_run();
            continue;
        }
        const float angle =
            (static_cast<float>(k) + 0.5f) * kTwoPi / static_cast<float>(kLoudnessSlots) + kTop;
        if (!std::isnan(slot.true_peak))
            pen_to(peak, polar(d.centre, dial_radius(d, std::clamp(slot.true_peak, kFloorDb, 0.0f)),
                               angle));
        pen_to(short_term, polar(d.centre, dial_radius(d, slot.short_term), angle));
    }
    end_run();
}

void live_mode(const Painter& p, const OverviewLayout& layout, const Theme& t,
               const ModulesState& s, float integrated, const TargetLimits& limits) {
    const Dial& d = layout.dial;
    live_contours(p, d, t, s);
    if (std::isfinite(s.window_time)) {
        const float angle = s.window_time / kHistorySeconds * kTwoPi + kTop;
        paint_line(p, polar(d.centre, 0.7f * d.inner, angle), polar(d.centre, d.outer, angle), 1.2f,
                   t.plot_grid_strong);
    }
    Color colour = t.plot_label;
    if (limits.lufs && std::isfinite(integrated))
        colour = integrated - *limits.lufs > kOverSlack ? t.series_danger : t.series3;
    readout_texts(p, layout.readout, t, colour);
}

}  // namespace

void draw_overview(ModulesState& state, const PanelContext& context) {
    const Theme& t = context.theme;
    const PanelFrame f = panel_frame(t);
    const double shown = context.analysis ? context.analysis->integrated
                                          : static_cast<double>(context.snapshot.integrated);
    const OverviewLayout layout = overview_layout(f.rect, shown);
    const Dial& d = layout.dial;
    const TargetLimits limits = target_limits(context.target);
    level_rings(f.painter, d, t);
    target_rings(f.painter, d, t, limits);
    integrated_gauge(f.painter, d, t, context.snapshot.integrated, limits);
    if (context.analysis) {
        file_mode(f.painter, f.rect, layout, t, *context.analysis, state.position, limits);
    } else {
        live_mode(f.painter, layout, t, state, context.snapshot.integrated, limits);
    }
}

}  // namespace ostrel
