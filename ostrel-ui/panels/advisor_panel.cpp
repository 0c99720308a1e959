// Processing Advisor: the advisor's verdict on the live loudness and true
// peak against the selected target, and a small comparison table, without
// a frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-targets/advisor.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/file_panels.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

// Without a target (or a limit of one) the advisor judges against the
// built-in "raw-default" target.
constexpr float kFallbackLufs = -12.0f;
// Each limit that target_limits leaves empty falls back on its own, so a target with only a
// loudness limit still gets the -1 true-peak ceiling.
constexpr float kFallbackTruePeak = -1.0f;

constexpr float kDotArea = 12.0f;
constexpr float kVerdictTextSize = 16.0f;
constexpr float kTableHeight = 68.0f;
constexpr float kNowColumn = 92.0f;
constexpr float kTargetColumn = 210.0f;
constexpr float kColumnHeadSize = 10.0f;

// Maps the advisor's severity to a series colour; the return after the switch covers a value
// outside the three cases.
Color verdict_color(const Theme& t, AdvisorSeverity s) {
    switch (s) {
        case AdvisorSeverity::Ok:
            return t.series3;
        case AdvisorSeverity::Warn:
            return t.series_warn;
        case AdvisorSeverity::Bad:
            return t.series_danger;
    }
    return t.series_danger;
}

// The live integrated loudness, else the short-term one, else none.
std::optional<float> measured_loudness(const MeterSnapshot& s) {
    // Integrated loudness is used once it is finite, and before that the short-term reading; with
    // neither finite, the panel shows its waiting text.
    if (std::isfinite(s.integrated)) return s.integrated;
    if (std::isfinite(s.short_term)) return s.short_term;
    return std::nullopt;
}

// A dot and the verdict in one row, the dot centred on the text's line.
void verdict_header(std::string_view verdict, Color colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float line = text_size(verdict, kVerdictTextSize, TextFamily::SgBold).y;
    // Centres the 12-point dot on a taller text line: a 20-point line puts it 4 points down, while
    // a line shorter than the dot leaves it at the top.
    const ImVec2 dot_min = at + ImVec2(0, std::max(line - kDotArea, 0.0f) / 2);
    const ImRect dot(dot_min, dot_min + ImVec2(kDotArea, kDotArea));
    // The item reserves the taller of the two heights so the next row clears both dot and text;
    // ItemAdd registers the dot's rect before SameLine puts the verdict beside it.
    ImGui::ItemSize(ImVec2(kDotArea, std::max(line, kDotArea)));
    ImGui::ItemAdd(dot, 0);
    paint_circle(painter_for(dot), dot.GetCenter(), kDotArea / 2, colour);
    ImGui::SameLine();
    strong_label(verdict, colour, kVerdictTextSize);
}

struct ComparisonRow {
    std::string_view caption;
    std::string now;
    std::string target;
};

void comparison_table(const Theme& t, const std::array<ComparisonRow, 3>& rows) {
    const ImRect r = allocate_block(kTableHeight);
    const Painter p = painter_for(r);
    // Row 0 holds the column heads and rows 1 to 3 the data, each centred in its kInfoRowHeight
    // band below the table's top.
    const auto row_y = [&](std::size_t j) {
        return r.Min.y + kInfoRowHeight * static_cast<float>(j) + kInfoRowHeight / 2;
    };
    const float now_x = r.Min.x + kNowColumn, target_x = r.Min.x + kTargetColumn;
    paint_text(p, ImVec2(now_x, row_y(0)), TextAnchor::LeftCenter, "Now", kColumnHeadSize,
               t.plot_label);
    paint_text(p, ImVec2(target_x, row_y(0)), TextAnchor::LeftCenter, "Target", kColumnHeadSize,
               t.plot_label);
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const float y = row_y(j + 1);
        paint_text(p, ImVec2(r.Min.x, y), TextAnchor::LeftCenter, rows[j].caption, kInfoTextSize,
                   t.plot_label);
        paint_text(p, ImVec2(now_x, y), TextAnchor::LeftCenter, rows[j].now, kInfoTextSize,
                   t.plot_text, TextFamily::Monospace);
        // A row with an empty target, such as Dynamics, gets no target cell.
        if (rows[j].target.empty()) continue;
        paint_text(p, ImVec2(target_x, y), TextAnchor::LeftCenter, rows[j].target, kInfoTextSize,
                   t.plot_text, TextFamily::Monospace);
    }
}

}  // namespace

void draw_processing_advisor(ModulesState&, const PanelContext& context) {
    const Theme& t = context.theme;
    const MeterSnapshot& s = context.snapshot;
    const std::optional<float> measured = measured_loudness(s);
    if (!measured) {
        body_label("Waiting for audio…", t.plot_label);
        return;
    }
    const TargetLimits limits = target_limits(context.target);
    const float target_lufs = limits.lufs.value_or(kFallbackLufs);
    const float target_tp = limits.true_peak.value_or(kFallbackTruePeak);
    // The verdict compares the chosen loudness and the snapshot's maximum true peak against the
    // two limits.
    const AdvisorResult result =
        advisor_evaluate(*measured, s.true_peak_max, target_lufs, target_tp);
    verdict_header(advisor_verdict_text(result.verdict), verdict_color(t, result.severity));
    // The true-peak target is shown as a ceiling with a ≤ prefix, while the loudness target is
    // shown as a plain level.
    comparison_table(
        t, {{
               {"Loudness", level_text(*measured), level_text(target_lufs)},
               {"True peak", true_peak_text(s.true_peak_max), "≤ " + true_peak_text(target_tp)},
               {"Dynamics", reading_text(s.crest, " dB crest"), ""},
           }});
}

}  // namespace ostrel
