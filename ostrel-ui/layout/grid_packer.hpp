#pragma once
// Where the panel grid puts each visible panel: a skyline packer over the
// layout's columns, pure arithmetic on a LayoutState and the width the grid
// has, recomputed every frame. Positions are points from the grid's
// top-left corner.
#include <cstdint>
#include <span>
#include <vector>

#include "ostrel-core/layout_state.hpp"

namespace ostrel {

inline constexpr float kGridGap = 10.0f;  // between columns and between panels
inline constexpr float kGridMinColumnWidth = 170.0f;
inline constexpr float kGridMinHeight = 120.0f;
inline constexpr std::uint8_t kGridMaxColumns = 8;
inline constexpr std::uint8_t kPanelMaxHeightUnits = 5;
inline constexpr float kRowUnitMin = 64.0f, kRowUnitMax = 260.0f;
// A panel's card holds its child region this far inside its edge.
inline constexpr float kPanelInset = 6.0f;
// The title row above the content, including the gap below it.
inline constexpr float kTitleRowHeight = 22.0f;
inline constexpr float kMinContentHeight = 24.0f;

struct GridPlacement {
    PanelKind kind = PanelKind::Spectrum;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float content = 0;       // height of the region the panel draws in
    std::uint8_t span = 1;   // columns, after the limit to the grid's columns
    std::uint8_t units = 1;  // height in row units, after its limits
};

struct GridPacking {
    std::uint8_t cols = 1;
    float col_w = kGridMinColumnWidth;
    float rh = kRowUnitMin;  // one row unit
    std::vector<GridPlacement> placements;
    float width = 0, height = kGridMinHeight;  // the grid's size
};

// The kinds the grid shows, in the order it shows them: each kind of
// layout.order at its first occurrence, then the kinds the order lacks in
// kind order, keeping those whose enabled entry is true or absent.
std::vector<PanelKind> visible_panels(const LayoutState& layout);

// layout.columns with 0 counted as 1 and anything above 8 as 8.
std::uint8_t grid_columns(const LayoutState& layout);
// The stored span (1 when absent or 0, at most 8), at most `cols`.
std::uint8_t panel_span(const LayoutState& layout, PanelKind kind, std::uint8_t cols);
// The stored height in row units (0 counts as 1, at most 5), or the kind's
// default when it has no entry.
std::uint8_t panel_height_units(const LayoutState& layout, PanelKind kind);

struct StartColumn {
    std::uint8_t column = 0;
    float top = 0;
};
// The leftmost run of `span` columns whose highest bottom is lowest; a run
// further right wins only when it is lower by more than half a point.
StartColumn grid_start_column(std::span<const float> bottoms, std::uint8_t span);

GridPacking grid_pack(const LayoutState& layout, float available_width);

}  // namespace ostrel
