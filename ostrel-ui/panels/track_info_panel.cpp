// Track Info: the loaded file, the selected target and the live
// measurement as three blocks of key/value rows, without a frame.
#include <array>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/file_panels.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

// 1024 × 1024, so the "MB" shown is a binary megabyte.
constexpr double kBytesPerMegabyte = 1048576.0;
// Without a target, the true peak turns to danger above this.
constexpr float kDefaultTruePeakLimit = -0.9f;
// With a target ceiling, the true peak turns to danger above ceiling + 0.1; a ceiling of −1 gives
// −0.9.
constexpr float kTruePeakSlack = 0.1f;

// Whole seconds (halves away from zero) as m:ss.
std::string duration_text(double seconds) {
    // For example, 125.5 s rounds to 126 and shows as "2:06".
    const auto s = saturating_round<std::uint64_t>(seconds);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string file_text(const FileAnalysis& a) {
    std::string text = fmt::format("{} · {} · {:.1f} MB", a.codec, duration_text(a.duration),
                                   static_cast<double>(a.file_size) / kBytesPerMegabyte);
    // The bitrate part is appended only when the analysis has one.
    if (a.bitrate_kbps) text += fmt::format(" · {} kbps", *a.bitrate_kbps);
    return text;
}

std::string limits_text(const ReferenceTarget* target) {
    // Without a target, both limits collapse to a single missing-value text.
    if (!target) return std::string(kMissingText);
    const TargetLimits limits = target_limits(target);
    return (limits.lufs ? level_text(*limits.lufs) : std::string(kMissingText)) + " · ≤ " +
           (limits.true_peak ? true_peak_text(*limits.true_peak) : std::string(kMissingText));
}

void file_and_target_rows(const PanelContext& c) {
    const Color text = c.theme.plot_text;
    // Seven slots cover the five optional file rows plus Target and Limits. n counts the filled
    // ones, and only those are passed on.
    std::array<InfoRow, 7> rows;
    std::size_t n = 0;
    if (const FileAnalysis* a = c.analysis) {
        rows[n++] = {"Title", a->title.value_or(a->name), text};
        if (a->artist) rows[n++] = {"Artist", *a->artist, text};
        rows[n++] = {"File", file_text(*a), text};
        if (auto measured = measured_channels_text(*a)) rows[n++] = {"Analysis", *measured, text};
        if (a->non_finite_samples > 0)
            rows[n++] = {"Samples", non_finite_text(a->non_finite_samples), text};
    }
    // The Target and Limits rows are added even without a loaded file.
    rows[n++] = {"Target", c.target ? c.target->name : std::string(kMissingText), text};
    rows[n++] = {"Limits", limits_text(c.target), text};
    info_rows(c.theme, std::span(rows).first(n));
}

// "Integrated / TP": the live integrated loudness and true-peak maximum,
// each part placed after the previous one.
void integrated_row(const PanelContext& c) {
    const Theme& t = c.theme;
    const ImRect r = allocate_block(kInfoRowHeight);
    const Painter p = painter_for(r);
    const float y = (r.Min.y + r.Max.y) / 2;
    paint_text(p, ImVec2(r.Min.x, y), TextAnchor::LeftCenter, "Integrated / TP", kInfoTextSize,
               t.plot_label);
    // Each part is painted in monospace at the shared vertical centre. It returns its text's right
    // edge, which is where the next part starts.
    const auto part = [&](float x, std::string_view text, Color colour) {
        return paint_text(p, ImVec2(x, y), TextAnchor::LeftCenter, text, kInfoTextSize, colour,
                          TextFamily::Monospace)
            .Max.x;
    };
    float x = part(r.Min.x + kInfoValueOffset, level_text(c.snapshot.integrated), t.plot_trace);
    x = part(x, " / ", t.plot_label);
    const std::optional<float> ceiling = target_limits(c.target).true_peak;
    // With no true-peak ceiling in the target, or no target, −0.9 is used.
    const float limit = ceiling ? *ceiling + kTruePeakSlack : kDefaultTruePeakLimit;
    const float tp = c.snapshot.true_peak_max;
    // Danger only strictly above the limit; a value equal to it keeps the normal text colour.
    part(x, true_peak_text(tp), tp > limit ? t.danger : t.plot_text);
}

void measurement_rows(const PanelContext& c) {
    const MeterSnapshot& s = c.snapshot;
    const Color text = c.theme.plot_text;
    const std::array<InfoRow, 3> rows{{
        {"Crest / PLR", reading_text(s.crest, " dB") + " / " + reading_text(s.plr, " dB"), text},
        {"Channels",
         fmt::format("{} ch · {}", s.channels, reading_text(c.sample_rate * 0.001, " kHz")), text},
        {"Overs", fmt::format("{} / {}", s.overs_left, s.overs_right), text},
    }};
    info_rows(c.theme, rows);
}

}  // namespace

// Draws the three blocks in order: file and target rows, the integrated/true-peak row, then the
// meter rows.
void draw_track_info(ModulesState&, const PanelContext& context) {
    file_and_target_rows(context);
    integrated_row(context);
    measurement_rows(context);
}

}  // namespace ostrel
