// The grid's packer, its visible kinds and the reorder rule, without a GUI.
#include "ostrel-ui/layout/grid_packer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ostrel-ui/layout/panel_drag.hpp"

namespace ostrel {
namespace {

using K = PanelKind;

const GridPlacement* placement_of(const GridPacking& g, PanelKind kind) {
    for (const GridPlacement& p : g.placements)
        if (p.kind == kind) return &p;
    return nullptr;
}

LayoutState with_columns(std::uint8_t columns) {
    LayoutState l;
    l.columns = columns;
    return l;
}

LayoutState with_row_height(std::uint16_t rh) {
    LayoutState l;
    l.row_height = rh;
    return l;
}

// Columns, column width, row unit and grid width for the area the grid has.
TEST(GridPacker, ColumnsRowUnitAndWidth) {
    struct Case {
        LayoutState layout;
        float available;
        std::uint8_t cols;
        float col_w, rh, width;
    };
    const Case cases[] = {
        // (1000 - 70) / 8 is below 170: the grid is wider than the area.
        {LayoutState{}, 1000, 8, 170, 104, 1430},
        {LayoutState{}, 1600, 8, 191.25f, 104, 1600},
        {LayoutState{}, -50, 8, 170, 104, 1430},
        {with_columns(0), 500, 1, 500, 104, 500},
        {with_columns(3), 900, 3, 293.3333333f, 104, 900},
        {with_columns(12), 2000, 8, 241.25f, 104, 2000},
        {with_row_height(30), 1600, 8, 191.25f, 64, 1600},
        {with_row_height(0), 1600, 8, 191.25f, 64, 1600},
        {with_row_height(300), 1600, 8, 191.25f, 260, 1600},
        {with_row_height(65535), 1600, 8, 191.25f, 260, 1600},
    };
    for (const Case& c : cases) {
        const GridPacking g = grid_pack(c.layout, c.available);
        SCOPED_TRACE(testing::Message() << "columns " << int(c.layout.columns) << " row "
                                        << c.layout.row_height << " width " << c.available);
        EXPECT_EQ(g.cols, c.cols);
        EXPECT_FLOAT_EQ(g.col_w, c.col_w);
        EXPECT_FLOAT_EQ(g.rh, c.rh);
        EXPECT_FLOAT_EQ(g.width, c.width);
    }
}

// The default arrangement in a 1600-point area, panel by panel: start
// column, top and bottom as the skyline puts them, heights from the row
// unit (4 units 446, 3 units 332, 2 units 218) and a 10-point gap below
// each panel.
TEST(GridPacker, PacksTheDefaultArrangement) {
    struct Want {
        PanelKind kind;
        int column, span;
        float y0, y1;
    };
    const Want want[] = {
        {K::Spectrum, 0, 3, 0, 446},      {K::SpectrumBars, 3, 2, 0, 218},
        {K::Spectrogram, 5, 3, 0, 218},   {K::Goniometer, 3, 2, 228, 446},
        {K::Waveform, 5, 3, 228, 446},    {K::Waterfall, 0, 4, 456, 788},
        {K::Loudness, 4, 2, 456, 788},    {K::Levels, 6, 2, 456, 788},
        {K::Overview, 0, 2, 798, 1016},   {K::ProcessingAdvisor, 2, 2, 798, 1016},
        {K::Scope, 4, 2, 798, 1016},      {K::Correlation, 6, 2, 798, 1016},
        {K::Meter, 0, 1, 1026, 1244},     {K::BitMonitor, 1, 3, 1026, 1244},
        {K::TrackInfo, 4, 4, 1026, 1244},
    };
    const GridPacking g = grid_pack(LayoutState{}, 1600);
    ASSERT_EQ(g.placements.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const GridPlacement& p = g.placements[i];
        const Want& w = want[i];
        SCOPED_TRACE(panel_kind_name(w.kind));
        EXPECT_EQ(p.kind, w.kind);
        EXPECT_FLOAT_EQ(p.x0, static_cast<float>(w.column) * 201.25f);
        EXPECT_FLOAT_EQ(p.x1, p.x0 + static_cast<float>(w.span) * 191.25f +
                                  static_cast<float>(w.span - 1) * 10);
        EXPECT_EQ(p.span, w.span);
        EXPECT_FLOAT_EQ(p.y0, w.y0);
        EXPECT_FLOAT_EQ(p.y1, w.y1);
        EXPECT_FLOAT_EQ(p.content, w.y1 - w.y0 - 34);
    }
    EXPECT_FLOAT_EQ(g.height, 1254);
}

// Height in row units from the stored entry, its limits and the kind's own
// default, and the panel height and content height that follow.
TEST(GridPacker, PanelHeights) {
    struct Case {
        PanelKind kind;
        std::optional<std::uint8_t> stored;  // none: no entry at all
        std::uint16_t row_height;
        std::uint8_t units;
        float height, content;
    };
    const Case cases[] = {
        {K::Spectrum, 4, 104, 4, 446, 412},    {K::Meter, 2, 104, 2, 218, 184},
        {K::Meter, 2, 30, 2, 138, 104},        {K::Meter, 1, 300, 1, 260, 226},
        {K::Meter, 0, 104, 1, 104, 70},        {K::Meter, 9, 104, 5, 560, 526},
        {K::Spectrum, {}, 104, 4, 446, 412},   {K::Waterfall, {}, 104, 3, 332, 298},
        {K::Levels, {}, 104, 3, 332, 298},     {K::SpectrumBars, {}, 104, 2, 218, 184},
        {K::Goniometer, {}, 104, 2, 218, 184}, {K::Overview, {}, 104, 2, 218, 184},
        {K::Meter, 1, 0, 1, 64, 30},
    };
    for (const Case& c : cases) {
        LayoutState l;
        l.row_height = c.row_height;
        l.heights.erase(c.kind);
        if (c.stored) l.heights[c.kind] = *c.stored;
        SCOPED_TRACE(testing::Message()
                     << panel_kind_name(c.kind) << " stored " << (c.stored ? int(*c.stored) : -1)
                     << " row " << c.row_height);
        EXPECT_EQ(panel_height_units(l, c.kind), c.units);
        const GridPacking g = grid_pack(l, 1600);
        const GridPlacement* p = placement_of(g, c.kind);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->units, c.units);
        EXPECT_FLOAT_EQ(p->y1 - p->y0, c.height);
        EXPECT_FLOAT_EQ(p->content, c.content);
    }
}

// Spans: 0 counts as 1, above 8 as 8, and never more than the grid's
// columns; a span of 5 in 3 columns fills the grid's width.
TEST(GridPacker, PanelSpans) {
    struct Case {
        std::uint8_t columns;
        std::optional<std::uint8_t> stored;
        std::uint8_t span;
    };
    for (const Case& c : {Case{8, 3, 3}, Case{8, 0, 1}, Case{8, {}, 1}, Case{8, 200, 8},
                          Case{3, 5, 3}, Case{0, 4, 1}}) {
        LayoutState l;
        l.columns = c.columns;
        l.spans.erase(K::Spectrum);
        if (c.stored) l.spans[K::Spectrum] = *c.stored;
        const GridPacking g = grid_pack(l, 900);
        const GridPlacement* p = placement_of(g, K::Spectrum);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->span, c.span) << int(c.columns) << " " << (c.stored ? int(*c.stored) : -1);
        if (c.span == g.cols) {
            EXPECT_FLOAT_EQ(p->x1 - p->x0, g.width);
        }
    }
}

// The first run of columns wins; a later one only when it is lower by more
// than half a point.
TEST(GridPacker, StartColumnTies) {
    struct Case {
        std::vector<float> bottoms;
        std::uint8_t span;
        std::uint8_t column;
        float top;
    };
    const Case cases[] = {
        {{10.4f, 10.0f}, 1, 0, 10.4f}, {{10.6f, 10.0f}, 1, 1, 10.0f}, {{10.0f, 10.5f}, 1, 0, 10.0f},
        {{0, 0, 0, 0}, 2, 0, 0},       {{300, 0, 200, 0}, 2, 1, 200}, {{300, 0, 0, 200}, 2, 1, 0},
        {{5, 5, 5}, 3, 0, 5},
    };
    for (const Case& c : cases) {
        const StartColumn s = grid_start_column(c.bottoms, c.span);
        EXPECT_EQ(s.column, c.column) << c.bottoms[0] << " " << c.bottoms[1];
        EXPECT_FLOAT_EQ(s.top, c.top) << c.bottoms[0] << " " << c.bottoms[1];
    }
}

// Nothing visible: no placements and a grid 120 points high.
TEST(GridPacker, EmptyGrid) {
    LayoutState l;
    for (PanelKind k : kAllPanelKinds) l.enabled[k] = false;
    const GridPacking g = grid_pack(l, 1000);
    EXPECT_TRUE(g.placements.empty());
    EXPECT_FLOAT_EQ(g.height, 120);
    EXPECT_FLOAT_EQ(g.width, 1430);
}

// The first occurrence of a kind wins, kinds the order lacks follow in kind
// order, and hidden kinds are left out either way.
TEST(GridPacker, VisiblePanels) {
    struct Case {
        std::vector<PanelKind> order;
        PanelMap<bool> enabled;
        std::vector<PanelKind> visible;
    };
    const std::vector<PanelKind> rest_without_spectrum_and_meter = {
        K::SpectrumBars, K::Spectrogram,       K::Waterfall,   K::Waveform, K::Loudness,
        K::Levels,       K::Goniometer,        K::Correlation, K::Scope,    K::BitMonitor,
        K::TrackInfo,    K::ProcessingAdvisor, K::Overview};
    auto then_rest = [&](std::vector<PanelKind> head) {
        head.insert(head.end(), rest_without_spectrum_and_meter.begin(),
                    rest_without_spectrum_and_meter.end());
        return head;
    };
    std::vector<PanelKind> default_without_levels = default_panel_order();
    std::erase(default_without_levels, K::Levels);
    const Case cases[] = {
        {default_panel_order(), {}, default_panel_order()},
        {default_panel_order(), {{K::Levels, false}, {K::Meter, true}}, default_without_levels},
        {{K::Meter, K::Spectrum, K::Meter, K::Spectrum}, {}, then_rest({K::Meter, K::Spectrum})},
        {{K::Meter, K::Spectrum, K::Meter}, {{K::Meter, false}}, then_rest({K::Spectrum})},
        {{}, {}, std::vector<PanelKind>(kAllPanelKinds.begin(), kAllPanelKinds.end())},
    };
    for (const Case& c : cases) {
        LayoutState l;
        l.order = c.order;
        l.enabled = c.enabled;
        EXPECT_EQ(visible_panels(l), c.visible) << c.order.size();
        EXPECT_EQ(grid_pack(l, 1600).placements.size(), c.visible.size());
    }
}

// The dragged kind takes the target's place: after it when it came from
// before it, before it otherwise; missing kinds move nothing.
TEST(PanelDrag, MovePanel) {
    struct Case {
        std::vector<PanelKind> order;
        PanelKind dragged, target;
        std::vector<PanelKind> after;
    };
    const std::vector<PanelKind> d = default_panel_order();
    std::vector<PanelKind> spectrum_after_levels = d;
    spectrum_after_levels.erase(spectrum_after_levels.begin());
    spectrum_after_levels.insert(spectrum_after_levels.begin() + 7, K::Spectrum);
    std::vector<PanelKind> meter_first = d;
    std::erase(meter_first, K::Meter);
    meter_first.insert(meter_first.begin(), K::Meter);
    const Case cases[] = {
        {d, K::Spectrum, K::Levels, spectrum_after_levels},
        {spectrum_after_levels, K::Spectrum, K::SpectrumBars, d},
        {d, K::Meter, K::Spectrum, meter_first},
        {d, K::Meter, K::Meter, d},
        {{K::Scope, K::Meter}, K::Levels, K::Meter, {K::Scope, K::Meter}},
        {{K::Scope, K::Meter}, K::Meter, K::Levels, {K::Scope, K::Meter}},
        {{K::Meter, K::Scope, K::Meter}, K::Meter, K::Scope, {K::Scope, K::Meter, K::Meter}},
    };
    for (const Case& c : cases) {
        std::vector<PanelKind> order = c.order;
        move_panel(order, c.dragged, c.target);
        EXPECT_EQ(order, c.after) << panel_kind_name(c.dragged) << " onto "
                                  << panel_kind_name(c.target);
    }
    EXPECT_EQ(spectrum_after_levels[7], K::Spectrum);
}

// Which panel the pointer is over (edges included, the dragged one left
// out) and whether it came onto it in this frame.
TEST(PanelDrag, DropTargets) {
    const std::vector<DropTarget> targets = {
        {K::Spectrum, ImRect(0, 0, 100, 100)},
        {K::Meter, ImRect(100, 0, 200, 100)},
        {K::Scope, ImRect(0, 110, 200, 200)},
    };
    struct Case {
        PanelKind dragged;
        ImVec2 pointer;
        std::optional<ImVec2> previous;
        std::optional<PanelKind> at, entered;
    };
    const Case cases[] = {
        {K::Scope, {50, 50}, {}, K::Spectrum, K::Spectrum},
        {K::Scope, {100, 50}, {}, K::Spectrum, K::Spectrum},  // the shared edge: the first
        {K::Spectrum, {100, 50}, {}, K::Meter, K::Meter},
        {K::Scope, {50, 105}, {}, {}, {}},  // the gap
        {K::Scope, {200, 200}, {}, {}, {}},
        {K::Spectrum, {60, 150}, ImVec2{60, 150}, K::Scope, {}},        // resting
        {K::Spectrum, {60, 150}, ImVec2{150, 130}, K::Scope, {}},       // moving within
        {K::Spectrum, {60, 150}, ImVec2{60, 105}, K::Scope, K::Scope},  // from the gap
        {K::Spectrum, {60, 150}, ImVec2{50, 50}, K::Scope, K::Scope},   // from its own card
        {K::Meter, {50, 50}, ImVec2{150, 50}, K::Spectrum, K::Spectrum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
        const DropTarget* at = drop_target_at(targets, c.dragged, c.pointer);
        EXPECT_EQ(at ? std::optional(at->kind) : std::nullopt, c.at);
        const DropTarget* entered = drop_target_entered(targets, c.dragged, c.pointer, c.previous);
        EXPECT_EQ(entered ? std::optional(entered->kind) : std::nullopt, c.entered);
    }
}

}  // namespace
}  // namespace ostrel
