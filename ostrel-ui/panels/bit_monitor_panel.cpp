// Bit Monitor: which of the 24 sample bits carry signal, and the depth that
// the lowest active bit implies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/label_lane.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {
namespace {

constexpr float kActiveBit = 0.5f;  // activity that counts towards the depth
constexpr float kLitCell = 0.05f;   // activity that lights a cell
constexpr float kLowestCellDimming = 0.45f;
constexpr std::size_t kCellLabelEvery = 4;

// Scans from the highest cell down and returns one plus the index of the first cell above
// kActiveBit; activity only in cells 0 to 15 gives 16, and no active cell gives 0.
int bit_depth(const std::array<float, kBitCells>& act) {
    for (std::size_t k = kBitCells; k-- > 0;) {
        if (act[k] > kActiveBit) return static_cast<int>(k) + 1;
    }
    return 0;
}

std::string format_line(double sample_rate, unsigned channels, int bits) {
    const double khz = sample_rate * 0.001;
    // A rate that is not finite after scaling to kHz shows a dash instead of a number.
    const std::string rate = std::isfinite(khz) ? fmt::format("{:.1f}", khz) : "—";
    return fmt::format("{} kHz · {} ch · ≈{}-bit", rate, channels, bits);
}

Color cell_color(const Theme& theme, float act, std::size_t k) {
    // The negated comparison also sends a NaN activity to the unlit border colour.
    if (!(act > kLitCell)) return theme.border;
    const float depth = static_cast<float>(k) / static_cast<float>(kBitCells - 1);
    // Alpha grows with activity from 0.35 to 1.0 and fades with the cell index by up to 45%; e.g.
    // activity 1 in the last cell gives 255 × 0.55 ≈ 140.
    const float a = (act * 0.65f + 0.35f) * (1 - kLowestCellDimming * depth) * 255;
    return at_alpha(theme.accent, saturating_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)));
}

}  // namespace

void draw_bit_monitor(ModulesState& state, const PanelContext& context) {
    const Theme& theme = context.theme;
    const auto& act = state.bit_activity;
    strong_label(format_line(context.sample_rate, context.snapshot.channels, bit_depth(act)),
                 theme.plot_text);

    const PanelFrame f = panel_frame(theme);
    const ImRect& r = f.rect;
    const float cw = r.GetWidth() / static_cast<float>(kBitCells);
    // Each cell leaves one point free on either side but is never narrower than one point.
    const float bw = std::max(cw - 2, 1.0f);
    const float ct = r.Min.y + 4;
    // Leaves 30 points below the cells for the number labels and the note, keeping at least 10
    // points of cell height.
    const float ch = std::max(r.GetHeight() - 30, 10.0f);
    for (std::size_t k = 0; k < kBitCells; ++k) {
        const float x = r.Min.x + cw * static_cast<float>(k);
        paint_rect(f.painter, ImRect(x + 1, ct, x + 1 + bw, ct + ch), 3,
                   cell_color(theme, act[k], k));
        // Labels cells 1, 5, 9 and so on, counting from one like the bit depth.
        if (k % kCellLabelEvery == 0) {
            paint_text(f.painter, ImVec2(x + cw / 2, ct + ch + 10), TextAnchor::CenterCenter,
                       fmt::format("{}", k + 1), 9, theme.plot_label);
        }
    }
    // Left out where the panel is too narrow for all of it.
    LabelLane note{f.painter.clip, std::nullopt};
    paint_lane_text(f.painter, note, ImVec2(r.Min.x + 2, r.Max.y - 6), TextAnchor::LeftCenter,
                    "decoded signal — meaningful for lossless/PCM only", 9, theme.plot_label);
}

}  // namespace ostrel
