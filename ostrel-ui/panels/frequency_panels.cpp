// Spectrum and Spectrum Bars: the spectra over a logarithmic frequency axis
// from 20 Hz to min(rate / 2, 20 kHz), levels from −96 dB at the bottom to
// −10 dB at the top.
#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-ui/analysis/frequency_scale.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/analysis/stretch_level.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/label_lane.hpp"
#include "ostrel-ui/panels/note_name.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"
#include "ostrel-ui/panels/reading_text.hpp"

namespace ostrel {
namespace {

constexpr float kAxisLabelSize = 9.0f;
constexpr float kBandLabelSize = 8.0f;
constexpr float kTopGridDb = -12.0f;
constexpr float kBottomDb = -96.0f;
constexpr float kSpectrumGridStepDb = 12.0f;
constexpr float kBarsGridStepDb = 24.0f;
constexpr std::uint8_t kFillAlpha = 55;
constexpr std::uint8_t kBarAlpha = 235;
constexpr float kBarRadius = 2.0f;
constexpr float kBandPeakWidth = 1.5f;
// The readout names no peak at or below this level.
constexpr float kReadoutFloorDb = -80.0f;
// Bins 0 and 1 hold DC and its neighbour, never a peak worth naming.
constexpr std::size_t kReadoutFirstBin = 2;
static_assert(kSpectrumBins > kReadoutFirstBin, "the readout needs a bin to name");

struct FrequencyTick {
    float hz;
    const char* text;
};
constexpr FrequencyTick kFrequencyTicks[] = {{50, "50"},   {100, "100"},  {200, "200"},
                                             {500, "500"}, {1000, "1k"},  {2000, "2k"},
                                             {5000, "5k"}, {10000, "10k"}};

struct PlotArea {
    float left = 0, right = 0, top = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// n(v) as a share of the plot's height. A NaN level sits at the bottom, so
// that a broken bin never becomes a coordinate.
float plot_share(float db) {
    const float n = normalised_level(db);
    return std::isnan(n) ? 0.0f : n;
}

float level_y(const PlotArea& a, float db) { return a.bottom - plot_share(db) * a.height(); }

// Horizontal lines from −12 dB down to −96 dB, labelled at label_x where
// the plot is high enough.
void paint_level_grid(const Painter& p, const PlotArea& a, float label_x, float step,
                      const Theme& t) {
    LabelLane lane{p.clip, std::nullopt};
    for (float d = kTopGridDb; d >= kBottomDb; d -= step) {
        const float y = level_y(a, d);
        paint_line(p, ImVec2(a.left, y), ImVec2(a.right, y), 1.0f, t.plot_grid);
        paint_lane_text(p, lane, ImVec2(label_x, y), TextAnchor::LeftCenter,
                        fmt::format("{:.0f}", d), kAxisLabelSize, t.plot_label);
    }
}

// Vertical lines at the ticks up to the top frequency, labelled at label_y
// where the plot is wide enough.
void paint_frequency_grid(const Painter& p, const PlotArea& a, float label_y,
                          const FrequencyScale& scale, const Theme& t) {
    LabelLane lane{p.clip, std::nullopt};
    for (const FrequencyTick& tick : kFrequencyTicks) {
        if (tick.hz > scale.top) continue;
        const float x = a.left + std::log(tick.hz / kLowestHz) / scale.lnr * a.width();
        paint_line(p, ImVec2(x, a.top), ImVec2(x, a.bottom), 1.0f, t.plot_grid);
        paint_lane_text(p, lane, ImVec2(x, label_y), TextAnchor::CenterBottom, tick.text,
                        kAxisLabelSize, t.plot_label);
    }
}

// Reused from frame to frame: drawing the traces allocates only when the
// plot grows wider than ever before.
struct TraceScratch {
    std::vector<float> edges;       // the frequency where each column starts, and the top
    std::vector<BinRange> columns;  // the bins under each column
    std::vector<BinRange> fill;     // the bins under each two-column fill quad
    std::vector<ImVec2> points;
};

TraceScratch& trace_scratch() {
    thread_local TraceScratch scratch;
    return scratch;
}

// Column i (one per point) spans exp(lnr × i / N + ln 20) up to the start of
// the next; a fill quad spans two columns.
void column_bins(TraceScratch& scratch, const FrequencyScale& scale, std::size_t n) {
    const float count = static_cast<float>(n);
    scratch.edges.resize(n + 1);
    for (std::size_t i = 0; i <= n; ++i)
        scratch.edges[i] = frequency_at(scale, static_cast<float>(i) / count);
    const auto edge = [&](std::size_t i) { return scratch.edges[std::min(i, n)]; };
    scratch.columns.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        scratch.columns[i] = bins_between(scale, edge(i), edge(i + 1));
    scratch.fill.resize((n + 1) / 2);
    for (std::size_t q = 0; q < scratch.fill.size(); ++q)
        scratch.fill[q] = bins_between(scale, edge(2 * q), edge(2 * q + 2));
}

// A column reads its first bin, or the loudest bin when it spans several.
float column_level(const Spectrum& spectrum, BinRange covered) {
    return stretch_level(spectrum, covered, covered.lo);
}

void paint_spectrum_fill(const Painter& p, const PlotArea& a, std::span<const BinRange> quads,
                         const Spectrum& spectrum, Color c) {
    QuadMesh mesh(p);
    for (std::size_t q = 0; q < quads.size(); ++q) {
        const float y = level_y(a, column_level(spectrum, quads[q]));
        if (!(y < a.bottom - 0.5f)) continue;
        const float x = a.left + static_cast<float>(2 * q);
        mesh_quad(mesh, ImVec2(x, y), ImVec2(x + 2.0f, a.bottom), c);
    }
}

void paint_spectrum_trace(const Painter& p, const PlotArea& a, TraceScratch& scratch,
                          const Spectrum& spectrum, float width, Color c) {
    scratch.points.resize(scratch.columns.size());
    for (std::size_t i = 0; i < scratch.columns.size(); ++i)
        scratch.points[i] = ImVec2(a.left + static_cast<float>(i),
                                   level_y(a, column_level(spectrum, scratch.columns[i])));
    paint_polyline(p, scratch.points, width, c);
}

struct SpectrumPeak {
    std::size_t bin = 0;
    float db = 0;
};

// The loudest bin from kReadoutFirstBin on, the later one on a tie; NaN bins
// are passed over, so none when every bin is NaN.
std::optional<SpectrumPeak> loudest_bin(const Spectrum& spectrum) {
    std::optional<SpectrumPeak> best;
    for (std::size_t i = kReadoutFirstBin; i < spectrum.size(); ++i) {
        const float v = spectrum[i];
        if (std::isnan(v)) continue;
        if (!best || std::strong_order(v, best->db) >= 0) best = SpectrumPeak{i, v};
    }
    return best;
}

std::string highest_readout(const Spectrum& spectrum, const FrequencyScale& scale) {
    const std::optional<SpectrumPeak> peak = loudest_bin(spectrum);
    if (!peak || !(peak->db > kReadoutFloorDb)) return "Highest: —";
    const float hz = scale.hz_per_bin * static_cast<float>(peak->bin);
    return fmt::format("Highest: {} @ {:.1f} Hz ({})", reading_text(peak->db, " dB"), hz,
                       note_name(hz));
}

std::string band_label(float hz) {
    return hz >= 1000.0f ? fmt::format("{:.1f}k", hz / 1000.0f) : fmt::format("{:.0f}", hz);
}

void paint_band(const Painter& p, const PlotArea& a, const ModulesState& s,
                const FrequencyScale& scale, std::size_t b, float label_y, LabelLane& labels,
                const Theme& t) {
    const float bw = a.width() / static_cast<float>(kBandCount);
    const float x0 = a.left + bw * static_cast<float>(b);
    if (const float h = plot_share(s.bands[b]); h > 0) {
        const float along = static_cast<float>(b) / static_cast<float>(kBandCount - 1);
        paint_rect(p, ImRect(x0 + 1.0f, a.bottom - h * a.height(), x0 + bw - 1.0f, a.bottom),
                   kBarRadius, ramp_sample(t.bar_ramp, kBarAlpha, along));
    }
    if (const float peak = plot_share(s.band_peaks[b]); peak > 0) {
        const float y = a.bottom - peak * a.height();
        paint_line(p, ImVec2(x0 + 1.0f, y), ImVec2(x0 + bw - 1.0f, y), kBandPeakWidth,
                   t.plot_text_mid);
    }
    if (b % 2 == 0) {
        const float centre = (static_cast<float>(b) + 0.5f) / static_cast<float>(kBandCount);
        paint_lane_text(p, labels, ImVec2(x0 + bw / 2.0f, label_y), TextAnchor::CenterBottom,
                        band_label(frequency_at(scale, centre)), kBandLabelSize, t.plot_label);
    }
}

}  // namespace

void draw_spectrum(ModulesState& s, const PanelContext& context) {
    const Theme& t = context.theme;
    const PanelFrame frame = panel_frame(t);
    const ImRect& r = frame.rect;
    const PlotArea a{r.Min.x + 26.0f, r.Max.x - 2.0f, r.Min.y + 2.0f, r.Max.y - 14.0f};
    const FrequencyScale scale = frequency_scale(s.sample_rate, s.spectrum.size());
    paint_level_grid(frame.painter, a, r.Min.x + 2.0f, kSpectrumGridStepDb, t);
    paint_frequency_grid(frame.painter, a, r.Max.y - 2.0f, scale, t);

    TraceScratch& scratch = trace_scratch();
    column_bins(scratch, scale, saturating_cast<std::size_t>(a.width()));
    paint_spectrum_fill(frame.painter, a, scratch.fill, s.spectrum, at_alpha(t.accent, kFillAlpha));
    paint_spectrum_trace(frame.painter, a, scratch, s.spectrum_peak, 1.0f, t.plot_text_mid);
    paint_spectrum_trace(frame.painter, a, scratch, s.spectrum_right, 1.1f, t.series2);
    paint_spectrum_trace(frame.painter, a, scratch, s.spectrum_left, 1.2f, t.series1);
}

void draw_spectrum_bars(ModulesState& s, const PanelContext& context) {
    const Theme& t = context.theme;
    const FrequencyScale scale = frequency_scale(s.sample_rate, s.spectrum.size());
    small_label(highest_readout(s.spectrum, scale), t.plot_text);

    const PanelFrame frame = panel_frame(t);
    const ImRect& r = frame.rect;
    const PlotArea a{r.Min.x + 24.0f, r.Max.x - 2.0f, r.Min.y + 2.0f, r.Max.y - 13.0f};
    paint_level_grid(frame.painter, a, r.Min.x + 2.0f, kBarsGridStepDb, t);
    LabelLane labels{frame.painter.clip, std::nullopt};
    for (std::size_t b = 0; b < kBandCount; ++b)
        paint_band(frame.painter, a, s, scale, b, r.Max.y - 1.0f, labels, t);
}

}  // namespace ostrel
