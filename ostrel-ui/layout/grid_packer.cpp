/*
 * Places the visible panels in a column grid by skyline. Each panel, in visible order, goes into
 * the leftmost run of columns whose tallest bottom is lowest, and those columns' bottoms then move
 * below it. grid_pack combines the clamped column count, spans and heights with grid_start_column.
 * The only state is the per-column bottoms array, local to one call.
 */
#include "ostrel-ui/layout/grid_packer.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace ostrel {
namespace {

// Row units of a kind without a stored height, by kind value; every later
// kind is 2 high.
constexpr std::array<std::uint8_t, 7> kDefaultHeightUnits = {4, 2, 2, 3, 2, 3, 3};
constexpr std::uint8_t kLaterDefaultHeightUnits = 2;

bool enabled(const LayoutState& layout, PanelKind kind) {
    const auto it = layout.enabled.find(kind);
    return it == layout.enabled.end() || it->second;
}

float row_unit(const LayoutState& layout) {
    return std::clamp(static_cast<float>(layout.row_height), kRowUnitMin, kRowUnitMax);
}

float column_width(float available_width, std::uint8_t cols) {
    const float n = static_cast<float>(cols);
    // For 1600 points in 8 columns: (1600 - 70) / 8 = 191.25. A result below 170 is raised to 170,
    // and the grid then grows wider than the area.
    return std::max((available_width - (n - 1) * kGridGap) / n, kGridMinColumnWidth);
}

}  // namespace

std::vector<PanelKind> visible_panels(const LayoutState& layout) {
    // seen keeps each kind to its first position: a repeat in order is dropped, and the second
    // pass adds only kinds the order lacks.
    std::array<bool, kPanelKindCount> seen{};
    std::vector<PanelKind> out;
    auto take = [&](PanelKind kind) {
        bool& s = seen[static_cast<std::size_t>(kind)];
        if (s) return;
        s = true;
        if (enabled(layout, kind)) out.push_back(kind);
    };
    for (PanelKind kind : layout.order) take(kind);
    for (PanelKind kind : kAllPanelKinds) take(kind);
    return out;
}

std::uint8_t grid_columns(const LayoutState& layout) {
    return std::clamp<std::uint8_t>(layout.columns, 1, kGridMaxColumns);
}

std::uint8_t panel_span(const LayoutState& layout, PanelKind kind, std::uint8_t cols) {
    const auto it = layout.spans.find(kind);
    const std::uint8_t stored = it == layout.spans.end() ? 1 : it->second;
    return std::min(std::clamp<std::uint8_t>(stored, 1, kGridMaxColumns), cols);
}

std::uint8_t panel_height_units(const LayoutState& layout, PanelKind kind) {
    if (const auto it = layout.heights.find(kind); it != layout.heights.end()) {
        return std::clamp<std::uint8_t>(it->second, 1, kPanelMaxHeightUnits);
    }
    const auto index = static_cast<std::size_t>(kind);
    return index < kDefaultHeightUnits.size() ? kDefaultHeightUnits[index]
                                              : kLaterDefaultHeightUnits;
}

StartColumn grid_start_column(std::span<const float> bottoms, std::uint8_t span) {
    StartColumn best{0, std::numeric_limits<float>::infinity()};
    for (std::size_t s = 0; s + span <= bottoms.size(); ++s) {
        const auto run = bottoms.subspan(s, span);
        const float top = *std::max_element(run.begin(), run.end());
        // best starts at infinity, so the first run always wins it. The half-point margin keeps
        // float noise from moving a panel right: bottoms {10.4, 10.0} keep column 0.
        if (best.top > top + 0.5f) best = {static_cast<std::uint8_t>(s), top};
    }
    return best;
}

GridPacking grid_pack(const LayoutState& layout, float available_width) {
    GridPacking g;
    g.cols = grid_columns(layout);
    g.col_w = column_width(available_width, g.cols);
    g.rh = row_unit(layout);
    std::array<float, kGridMaxColumns> storage{};
    // Each column's bottom is where the next panel in it may start, and every bottom begins at 0.
    const std::span<float> bottoms(storage.data(), g.cols);

    const std::vector<PanelKind> visible = visible_panels(layout);
    g.placements.reserve(visible.size());
    for (PanelKind kind : visible) {
        GridPlacement p;
        p.kind = kind;
        p.span = panel_span(layout, kind, g.cols);
        p.units = panel_height_units(layout, kind);
        const float units = static_cast<float>(p.units);
        // The panel covers its row units plus the gaps between them: 4 units at 104 gives 3 * 10 +
        // 416 = 446.
        const float height = (units - 1) * kGridGap + g.rh * units;
        // For that panel, 446 - 22 - 12 = 412, and the result never falls below 24.
        p.content = std::max(height - kTitleRowHeight - 2 * kPanelInset, kMinContentHeight);
        const StartColumn start = grid_start_column(bottoms, p.span);
        p.x0 = static_cast<float>(start.column) * (g.col_w + kGridGap);
        p.y0 = start.top;
        p.x1 =
            p.x0 + static_cast<float>(p.span) * g.col_w + static_cast<float>(p.span - 1) * kGridGap;
        p.y1 = p.y0 + height;
        // Every covered column now starts below this panel and its gap, even a column that was
        // lower before.
        std::fill_n(bottoms.begin() + start.column, p.span, p.y1 + kGridGap);
        g.placements.push_back(p);
    }
    const float cols = static_cast<float>(g.cols);
    g.width = std::max(available_width, cols * g.col_w + (cols - 1) * kGridGap);
    // The bottoms include the last gap, so a grid whose last panel ends at 1244 is 1254 high. With
    // nothing placed, the minimum of 120 holds.
    g.height = std::max(kGridMinHeight, *std::max_element(bottoms.begin(), bottoms.end()));
    return g;
}

}  // namespace ostrel
