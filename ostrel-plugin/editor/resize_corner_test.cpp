/*
 * Checks the resize grip's size arithmetic and its behaviour in a full editor frame. The
 * arithmetic cases show that dragging cannot make the window smaller than 420×360 at any zoom.
 * They also show that the request is the central area plus the bottom bar, times the zoom and
 * rounded, and that the dragged size is the pointer plus 10 points. The rig cases find the grip 6
 * points inside the central area's corner, above a bottom bar of frame height plus 8. Pressing and
 * releasing there without moving leaves the default size requested. Dragging to a new point at
 * zoom 1.25 requests the size resize_corner_request gives for the dragged area. Every rig case
 * first runs two frames so the layout has settled.
 */
#include "ostrel-plugin/editor/resize_corner.hpp"

#include <gtest/gtest.h>

#include "ostrel-plugin/editor/editor_test_support.hpp"

namespace ostrel {
namespace {

using Size = fw::WindowSize;

TEST(ResizeCorner, DraggingStopsAtTheMinimumWindowWhateverTheZoom) {
    const float bar = 27.0f;
    for (float zoom : {0.7f, 1.0f, 2.0f}) {
        // A pointer far above and left of the area forces the minimum in both directions.
        const auto drag = resize_corner_drag({-500, -500}, {0, 0}, zoom, bar);
        EXPECT_FLOAT_EQ(drag.first, 420.0f / zoom);
        // Whatever the zoom, converting back gives exactly the 420×360 minimum.
        EXPECT_EQ(resize_corner_request(drag, zoom, bar), (Size{420, 360})) << zoom;
    }
    // With no bar, the minimum in points at zoom 2 is simply 420/2 by 360/2.
    const auto at2 = resize_corner_drag({-500, -500}, {0, 0}, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(at2.first, 210.0f);
    EXPECT_FLOAT_EQ(at2.second, 180.0f);
}

TEST(ResizeCorner, RequestIsTheWholeWindowTimesTheZoom) {
    struct Case {
        std::pair<float, float> drag;
        float zoom, bar;
        Size expected;
    } cases[] = {
        {{800, 600}, 1.25f, 0.0f, {1000, 750}},
        {{800, 600}, 1.25f, 30.0f, {1000, 788}},  // 787.5 rounds up
        {{1100, 713}, 1.0f, 27.0f, {1100, 740}},
        {{600, 400}, 0.0f, 0.0f, {0, 0}},
    };
    // The cases cover exact scaling, rounding 787.5 up to 788, a 27-point bar at zoom 1, and zoom
    // 0 giving 0×0.
    for (const Case& c : cases) {
        EXPECT_EQ(resize_corner_request(c.drag, c.zoom, c.bar), c.expected)
            << c.drag.first << "x" << c.drag.second << " at " << c.zoom;
    }
    // The pointer plus 10 points gives the size while dragging.
    const auto drag = resize_corner_drag({700, 500}, {0, 0}, 1.0f, 27.0f);
    EXPECT_FLOAT_EQ(drag.first, 710.0f);
    EXPECT_FLOAT_EQ(drag.second, 510.0f);
}

TEST(ResizeCorner, ReleaseWithoutMovingKeepsTheWindowSize) {
    test::EditorRig rig;
    rig.frame();
    rig.frame();
    const ImVec2 screen = test::kDefaultScreen;
    // 6 points in from the corner of the central area, which ends a bottom bar's height above the
    // screen's bottom.
    const ImVec2 grip(screen.x - 6, screen.y - (ImGui::GetFrameHeight() + 8) - 6);
    rig.frame({EvPointerMoved{grip}});
    rig.frame({EvPointerButton{grip, PointerButton::Primary, true, {}}});
    EXPECT_TRUE(rig.state().resize_drag.has_value());
    // The release happens at the press point, so no new drag size was computed.
    rig.frame({EvPointerButton{grip, PointerButton::Primary, false, {}}});
    rig.frame();
    EXPECT_FALSE(rig.state().resize_drag.has_value());
    // Both the pending size and the window's requested size are the default, so the release
    // requested the unchanged size.
    EXPECT_EQ(pending_size_get(rig.pending), kEditorDefaultSize);
    EXPECT_EQ(rig.object->params->editor_window->requested_size(), kEditorDefaultSize);
}

TEST(ResizeCorner, DragToANewSizeRequestsItAtZoom) {
    test::EditorRig rig;
    rig.edit_instance([](InstanceState& s) { s.ui_zoom = 1.25f; });
    // The GUI zoom is set directly as well, so the first frames already lay out at 1.25.
    rig.ui->zoom = 1.25f;
    // The screen measured in points at zoom 1.25.
    const ImVec2 screen(test::kDefaultScreen.x / 1.25f, test::kDefaultScreen.y / 1.25f);
    rig.frame({}, screen);
    rig.frame({}, screen);
    const float bar = ImGui::GetFrameHeight() + 8;
    const ImVec2 grip(screen.x - 6, screen.y - bar - 6);
    rig.frame({EvPointerMoved{grip}}, screen);
    rig.frame({EvPointerButton{grip, PointerButton::Primary, true, {}}}, screen);
    // The pointer plus 10 points makes the dragged area 800×500.
    const ImVec2 to(790, 490);
    rig.frame({EvPointerMoved{to}}, screen);
    rig.frame({EvPointerButton{to, PointerButton::Primary, false, {}}}, screen);
    rig.frame({}, screen);
    const Size expected = resize_corner_request({800, 500}, 1.25f, bar);
    // 800 points at zoom 1.25 is 1000 pixels wide.
    EXPECT_EQ(expected.first, 1000u);
    EXPECT_EQ(pending_size_get(rig.pending), expected);
}

}  // namespace
}  // namespace ostrel
