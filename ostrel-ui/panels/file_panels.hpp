#pragma once
// What the Track Info, Processing Advisor and Overview panels share: blocks
// allocated from the region, key/value rows, the texts of readings, the
// selected target's limits and the Overview gauge's arc.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/panels/reading_text.hpp"

namespace ostrel {

struct ReferenceTarget;
struct Theme;

inline constexpr float kInfoRowHeight = 17.0f;
inline constexpr float kInfoValueOffset = 108.0f;  // from the block's left edge
inline constexpr float kInfoTextSize = 11.0f;

struct InfoRow {
    std::string_view name;
    std::string value;
    Color color;
};

// A rect of the region's full available width and `height` points at the
// layout cursor, taken from the layout.
ImRect allocate_block(float height);

// A block of kInfoRowHeight per row; row i is centred at min.y + 17 i + 8.5,
// its name at the left in plot_label, its value monospace at
// kInfoValueOffset in the row's colour.
void info_rows(const Theme& theme, std::span<const InfoRow> rows);

// reading_text with a unit.
std::string level_text(double lufs);      // " LUFS"
std::string true_peak_text(double dbtp);  // " dBTP"

// The selected target's limits as the panels compare them: an absent or
// non-finite limit is none, so no NaN from a target reaches a comparison or
// the painter.
struct TargetLimits {
    std::optional<float> lufs;
    std::optional<float> true_peak;
};

TargetLimits target_limits(const ReferenceTarget* target);

inline constexpr std::size_t kGaugeSegments = 48;
using GaugeArc = std::array<ImVec2, kGaugeSegments + 1>;

// Points from fraction f0 to f1 of a 240° arc open at the bottom, clockwise
// on screen: fraction 0 at 150° (lower left), 0.5 straight up, 1 at 390°
// (lower right). Point i lies at (f0 + i (f1 − f0) / 48) × 240 + 150 degrees.
GaugeArc gauge_arc(ImVec2 centre, float radius, float f0, float f1);

// The angle of gauge fraction f, in radians.
float gauge_angle(float f);

}  // namespace ostrel
