// draw_module and the shared frame on headless frames.
#include "ostrel-ui/panels/draw_module.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

struct FrameCase {
    PanelKind kind;
    float radius;
    bool black;  // opaque black instead of plot_bg
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << panel_kind_name(c.kind); }
};

class DrawModuleFrame : public ::testing::TestWithParam<FrameCase> {};

// The kinds whose Parts put a label or header row above the frame. The
// Waterfall's controls need room above its plot's 40 points: a region lower
// than that shows none.
bool has_row_above(PanelKind k, float height) {
    return k == PanelKind::SpectrumBars || k == PanelKind::Spectrogram ||
           (k == PanelKind::Waterfall && height > kFrameMinHeight) || k == PanelKind::BitMonitor;
}

// Every framed kind's frame (Track Info and the Processing Advisor have
// none): the region's width, its height (below the row above, where the
// kind has one) but at least 40 points, the background rect with the kind's
// radius and colour, and nothing painted outside the region's clip.
TEST_P(DrawModuleFrame, FillsTheRegionAndStaysInsideItsClip) {
    const FrameCase c = GetParam();
    auto rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    // 30 is below the 40-point minimum yet leaves part of the frame inside
    // the region below the Spectrogram's header row of buttons; the width
    // keeps the Waterfall's header on one line.
    constexpr float kWidth = 640;
    for (float height : {240.0f, 30.0f}) {
        RigFrame frame;
        frame.region_size = ImVec2(kWidth, height);
        panel_rig_draw(*rig, frame, f, c.kind);
        const ImDrawList* list = rig->region_list;

        const ImU32 bg = im_color(c.black ? kBlack : f.theme.plot_bg);
        ImRect solid(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == bg) solid.Add(v.pos);
        }
        const ImVec2 o = frame.region_pos;
        const bool row = has_row_above(c.kind, height);
        const float above = row ? solid.Min.y - 0.5f - o.y : 0.0f;
        EXPECT_EQ(above > 0, row) << height;
        const ImRect want(o + ImVec2(0, above),
                          o + ImVec2(kWidth, above + std::max(height - above, 40.0f)));
        // The fill's solid vertices sit half a pixel inside its edge.
        EXPECT_NEAR(solid.Min.x, want.Min.x + 0.5f, 0.01f) << height;
        EXPECT_NEAR(solid.Min.y, want.Min.y + 0.5f, 0.01f) << height;
        EXPECT_NEAR(solid.Max.x, want.Max.x - 0.5f, 0.01f) << height;
        EXPECT_NEAR(solid.Max.y, want.Max.y - 0.5f, 0.01f) << height;
        float top_edge_start = FLT_MAX;
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == bg && v.pos.y < solid.Min.y + 0.01f) {
                top_edge_start = std::min(top_edge_start, v.pos.x);
            }
        }
        EXPECT_NEAR(top_edge_start - want.Min.x, c.radius, 0.6f) << height;

        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.ElemCount == 0) continue;
            EXPECT_GE(cmd.ClipRect.x, rig->region_clip.Min.x);
            EXPECT_GE(cmd.ClipRect.y, rig->region_clip.Min.y);
            EXPECT_LE(cmd.ClipRect.z, rig->region_clip.Max.x);
            EXPECT_LE(cmd.ClipRect.w, rig->region_clip.Max.y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DrawModule, DrawModuleFrame,
    ::testing::Values(
        FrameCase{PanelKind::Spectrum, 3, false}, FrameCase{PanelKind::SpectrumBars, 3, false},
        FrameCase{PanelKind::Spectrogram, 3, true}, FrameCase{PanelKind::Waterfall, 3, false},
        FrameCase{PanelKind::Waveform, 3, false}, FrameCase{PanelKind::Loudness, 3, false},
        FrameCase{PanelKind::Levels, 3, false}, FrameCase{PanelKind::Goniometer, 3, false},
        FrameCase{PanelKind::Correlation, 3, false}, FrameCase{PanelKind::Scope, 3, false},
        FrameCase{PanelKind::BitMonitor, 3, false}, FrameCase{PanelKind::Meter, 6, false},
        FrameCase{PanelKind::Overview, 3, false}),
    [](const auto& info) {
        std::string name(panel_kind_name(info.param.kind));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The pointer over the plot, pressed or not, and moved on the next pass.
// Only the Waterfall's sensing takes the press: it holds and reports the
// move. (A press on an inert area belongs to the window, which blocks hover
// until it is released.)
TEST(PanelFrame, SensesHoverOrClickAndDrag) {
    struct Case {
        FrameSense sense;
        bool press;
        bool hovered, held;
        ImVec2 delta;
    };
    auto rig = panel_rig_new();
    const Theme theme = theme_by_name("aurora");
    for (const Case& c : {Case{FrameSense::Hover, false, true, false, {0, 0}},
                          Case{FrameSense::ClickAndDrag, false, true, false, {0, 0}},
                          Case{FrameSense::ClickAndDrag, true, true, true, {15, -6}}}) {
        RigFrame frame;
        const ImVec2 inside = frame.region_pos + ImVec2(100, 80);
        frame.events = {{EvPointerMoved{inside}}, {EvPointerMoved{inside + ImVec2(15, -6)}}};
        if (c.press)
            frame.events[0].push_back(EvPointerButton{inside, PointerButton::Primary, true, {}});
        PanelFrame got;
        panel_rig_run(*rig, frame, [&] { got = panel_frame(theme, c.sense); });
        EXPECT_EQ(got.hovered, c.hovered) << c.press;
        EXPECT_EQ(got.held, c.held) << c.press;
        EXPECT_EQ(got.drag_delta, c.delta) << c.press;
        RigFrame release;
        release.events = {{EvPointerButton{inside, PointerButton::Primary, false, {}}},
                          {EvPointerGone{}}};
        panel_rig_run(*rig, release, [] {});
    }
}

}  // namespace
}  // namespace ostrel
