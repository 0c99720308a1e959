// The Waterfall panel on headless frames: its header row, orbit and zoom,
// freeze and clear, the hand-off to the GPU surface and the band label.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ostrel-ui/panels/panels.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"
#include "ostrel-ui/waterfall/waterfall_band_label.hpp"
#include "ostrel-ui/waterfall/waterfall_camera.hpp"

namespace ostrel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<StereoFrame> sine(std::size_t n, double hz, float amplitude) {
    std::vector<StereoFrame> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const float x = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * t));
        frames[i] = {x, x};
    }
    return frames;
}

// --- Band label -----------------------------------------------------------

struct BandTextCase {
    std::int32_t band;
    double rate;
    bool linear;
    const char* text;
};

// The middle of the band on the axis the rows are taken on: 20 Hz up to
// min(rate / 2, 20 kHz).
TEST(WaterfallBandLabel, ReadsTheBandsMiddleFrequency) {
    for (const BandTextCase& c : {
             BandTextCase{32, 48000, false, "668 Hz"}, BandTextCase{32, 48000, true, "10.2 kHz"},
             BandTextCase{0, 48000, false, "21 Hz"}, BandTextCase{0, 48000, true, "176 Hz"},
             BandTextCase{63, 48000, false, "18.9 kHz"}, BandTextCase{63, 48000, true, "19.8 kHz"},
             BandTextCase{63, 32000, true, "15.9 kHz"},  // top 16 kHz
             BandTextCase{32, kNaN, false, "668 Hz"},    // read as 48 kHz
         }) {
        EXPECT_EQ(waterfall_band_text(waterfall_band_hz(c.band, c.rate, c.linear)), c.text)
            << c.band << " " << c.rate << " " << c.linear;
    }
}

TEST(WaterfallBandLabel, SwitchesToKilohertzAtOneThousand) {
    EXPECT_EQ(waterfall_band_text(999.4f), "999 Hz");
    EXPECT_EQ(waterfall_band_text(999.6f), "1000 Hz");
    EXPECT_EQ(waterfall_band_text(1000.0f), "1.0 kHz");
    EXPECT_EQ(waterfall_band_text(9999.0f), "10.0 kHz");
}

struct AnchorCase {
    const char* name;
    Mat4 mvp;
    std::optional<ImVec2> at;
};

// Matrices that place the anchor of band 63 by their last column alone, on
// a plot from (0, 0) to (400, 250).
Mat4 placing(float x, float y, float w) {
    Mat4 m{};
    m[12] = x;
    m[13] = y;
    m[15] = w;
    return m;
}

TEST(WaterfallBandLabel, AnchorStaysOnThePlotInFrontOfTheCamera) {
    const ImRect plot(ImVec2(0, 0), ImVec2(400, 250));
    Mat4 identity{};
    for (int i = 0; i < 4; ++i) identity[i * 5] = 1;
    for (const AnchorCase& c : {
             // Band 63 at x = 0.85, y = 0.62.
             AnchorCase{"identity", identity, ImVec2(200 + 0.85f * 200, 125 - 0.62f * 125)},
             AnchorCase{"bottom-right corner", placing(1, -1, 1), ImVec2(400, 250)},
             AnchorCase{"top-left corner", placing(-2, 2, 2), ImVec2(0, 0)},
             AnchorCase{"right of the plot", placing(1.01f, 0, 1), std::nullopt},
             AnchorCase{"above the plot", placing(0, 1.01f, 1), std::nullopt},
             AnchorCase{"at the camera", placing(0, 0, 0), std::nullopt},
             AnchorCase{"behind the camera", placing(-0.5f, 0.5f, -1), std::nullopt},
             AnchorCase{"not a number", placing(kNaN, 0, 1), std::nullopt},
         }) {
        const auto got = waterfall_band_anchor(c.mvp, 63, plot);
        ASSERT_EQ(got.has_value(), c.at.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->x, c.at->x, 1e-3) << c.name;
        EXPECT_NEAR(got->y, c.at->y, 1e-3) << c.name;
    }
}

// --- The panel -------------------------------------------------------------

class WaterfallPanel : public ::testing::Test {
  protected:
    void draw() { panel_rig_draw(*rig, frame, f, PanelKind::Waterfall); }

    // Updates of a loud sine: every second one writes a row.
    void feed_updates(int updates, double hz = 1000) {
        const std::vector<StereoFrame> frames = sine(800, hz, 0.5f);
        for (int i = 0; i < updates; ++i)
            modules_update(*f.state, frames, f.snapshot, false, f.sample_rate, 0.0);
    }

    // The plot rect: the background fill's solid vertices sit half a point
    // inside it.
    ImRect plot_rect() const {
        ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& v : rig->region_list->VtxBuffer)
            if (v.col == im_color(f.theme.plot_bg)) r.Add(v.pos);
        r.Expand(0.5f);
        return r;
    }

    const LoggedText* text(std::string_view s) const {
        for (const LoggedText& t : rig->log.entries)
            if (t.text == s) return &t;
        return nullptr;
    }

    std::vector<LoggedText> painted() const {
        std::vector<LoggedText> out;
        for (const LoggedText& t : rig->log.entries)
            if (t.origin == TextOrigin::Painted) out.push_back(t);
        return out;
    }

    std::size_t callbacks() const { return rig->last.frame.paint_callbacks.size(); }

    // A click on the logged text's centre: move, press, release.
    RigFrame click_on(std::string_view label) const {
        const LoggedText* t = text(label);
        EXPECT_NE(t, nullptr) << label;
        RigFrame click = frame;
        const ImVec2 at = t ? t->rect.GetCenter() : ImVec2(0, 0);
        click.events = {{EvPointerMoved{at}},
                        {EvPointerButton{at, PointerButton::Primary, true, {}}},
                        {EvPointerButton{at, PointerButton::Primary, false, {}}}};
        click.passes = 3;
        return click;
    }

    void click(std::string_view label) {
        panel_rig_draw(*rig, click_on(label), f, PanelKind::Waterfall);
    }

    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    RigFrame frame;
};

// Left to right: the three labelled sliders, the four switches, Clear; the
// small labels in plot_label. A wide panel holds them on one line, a narrow
// one wraps them onto more lines, each within the panel, the plot below.
TEST_F(WaterfallPanel, HeaderRowWrapsInANarrowPanel) {
    const std::vector<std::string> order = {"rotate", "angle",  "proj",   "Wall",
                                            "Line",   "Linear", "Freeze", "Clear"};
    struct Case {
        float width;
        bool one_line;
    };
    for (const Case& c : {Case{900, true}, Case{180, false}}) {
        frame.region_size = ImVec2(c.width, 320);
        draw();
        const float right = frame.region_pos.x + c.width;
        const ImRect plot = plot_rect();
        std::vector<float> lines;
        float last_x = -FLT_MAX, last_y = -FLT_MAX;
        for (const std::string& name : order) {
            const LoggedText* t = text(name);
            ASSERT_NE(t, nullptr) << name;
            EXPECT_LE(t->rect.Max.x, right) << name << " at " << c.width;
            EXPECT_LE(t->rect.Max.y, plot.Min.y) << name << " at " << c.width;
            // Reading order: to the right on a line, or on a lower line.
            EXPECT_TRUE(t->rect.Min.x > last_x || t->rect.Min.y > last_y) << name;
            last_x = t->rect.Min.x;
            last_y = t->rect.Min.y;
            const float mid = t->rect.GetCenter().y;
            if (std::none_of(lines.begin(), lines.end(),
                             [&](float y) { return std::abs(y - mid) < 4; }))
                lines.push_back(mid);
        }
        for (const char* label : {"rotate", "angle", "proj"}) {
            EXPECT_EQ(text(label)->color, f.theme.plot_label) << label;
            EXPECT_EQ(text(label)->size, 10.0f) << label;
        }
        EXPECT_EQ(lines.size() == 1, c.one_line) << c.width << ": " << lines.size() << " lines";
        EXPECT_NEAR(plot.Max.y, frame.region_pos.y + 320, 0.01f) << c.width;
    }
}

// A panel too low for all its controls keeps a plot at least 40 points
// high and shows the controls that fit above it, in order; the others are
// left out, not cut.
TEST_F(WaterfallPanel, LowPanelKeepsItsPlotAndLeavesOutWhatDoesNotFit) {
    const std::vector<std::string> order = {"rotate", "angle",  "proj",   "Wall",
                                            "Line",   "Linear", "Freeze", "Clear"};
    feed_updates(4);
    struct Case {
        ImVec2 region;
        std::size_t shown;  // the first ones of `order`
    };
    // The compact layout's panel, two taller ones in one column, and low
    // ones two and four columns wide.
    for (const Case& c : {Case{{158, 70}, 1}, Case{{158, 110}, 5}, Case{{158, 302}, 8},
                          Case{{400, 70}, 6}, Case{{700, 70}, 8}}) {
        frame.region_size = c.region;
        draw();
        const ImRect region(frame.region_pos, frame.region_pos + c.region);
        const ImRect plot = plot_rect();
        const std::string where = fmt::format("{}x{}", c.region.x, c.region.y);
        EXPECT_GE(plot.GetHeight(), 40.0f) << where;
        EXPECT_NEAR(plot.Max.y, region.Max.y, 0.01f) << where;
        ASSERT_EQ(callbacks(), 1u) << where;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const LoggedText* t = text(order[i]);
            EXPECT_EQ(t != nullptr, i < c.shown) << order[i] << " " << where;
            if (!t) continue;
            EXPECT_LE(t->rect.Max.x, region.Max.x) << order[i] << " " << where;
            EXPECT_LE(t->rect.Max.y, plot.Min.y) << order[i] << " " << where;
        }
    }
}

struct ToggleCase {
    const char* label;
    bool WaterfallSettings::*flag;
};

// Each switch flips its flag on a click and back on the next.
TEST_F(WaterfallPanel, SwitchesFlipTheirFlags) {
    draw();
    for (const ToggleCase& c : {ToggleCase{"Wall", &WaterfallSettings::wall},
                                ToggleCase{"Line", &WaterfallSettings::line_only},
                                ToggleCase{"Linear", &WaterfallSettings::linear},
                                ToggleCase{"Freeze", &WaterfallSettings::frozen}}) {
        const WaterfallSettings before = f.waterfall;
        click(c.label);
        WaterfallSettings want = before;
        want.*c.flag = true;
        EXPECT_EQ(f.waterfall, want) << c.label;
        click(c.label);
        EXPECT_EQ(f.waterfall, before) << c.label;
    }
}

struct TypedCase {
    const char* label;
    float WaterfallSettings::*field;
    const char* typed;
    float want;
};

// Ctrl+click turns a slider into a text field; what is typed there stays
// within the slider's range.
TEST_F(WaterfallPanel, SlidersClampTypedValues) {
    draw();
    for (const TypedCase& c : {
             TypedCase{"rotate", &WaterfallSettings::rotate, "5", 1.0f},
             TypedCase{"rotate", &WaterfallSettings::rotate, "-7", -1.0f},
             TypedCase{"rotate", &WaterfallSettings::rotate, "-0.25", -0.25f},
             TypedCase{"angle", &WaterfallSettings::angle, "2", 1.0f},
             TypedCase{"angle", &WaterfallSettings::angle, "-0.5", 0.0f},
             TypedCase{"proj", &WaterfallSettings::projector, "1e39", 1.0f},
             TypedCase{"proj", &WaterfallSettings::projector, "-3", 0.0f},
         }) {
        f.waterfall = WaterfallSettings{};
        draw();
        const LoggedText* label = text(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        // The slider follows its label on the same line.
        const ImVec2 at(label->rect.Max.x + 30, label->rect.GetCenter().y);
        const Modifiers ctrl{.ctrl = true};
        RigFrame type = frame;
        type.passes = 6;
        type.events = {{EvPointerMoved{at}},
                       {EvPointerButton{at, PointerButton::Primary, true, ctrl}},
                       {EvPointerButton{at, PointerButton::Primary, false, ctrl}},
                       {EvText{c.typed}},
                       {EvKey{GuiKey::Enter, true, false, {}}},
                       {EvKey{GuiKey::Enter, false, false, {}}, EvPointerGone{}}};
        type.modifiers = {{}, ctrl, ctrl};
        panel_rig_draw(*rig, type, f, PanelKind::Waterfall);
        EXPECT_EQ(f.waterfall.*c.field, c.want) << c.label << " typed " << c.typed;
    }
}

// Stored values outside the sliders' and the zoom's ranges stay as stored
// while the panel only draws: the camera limits what it uses.
TEST_F(WaterfallPanel, KeepsStoredValuesOutsideTheirRanges) {
    feed_updates(8);
    f.waterfall = {.rotate = 5, .angle = -2, .projector = kInf, .wall = true, .zoom = 10};
    const WaterfallSettings stored = f.waterfall;
    draw();
    EXPECT_EQ(f.waterfall, stored);
    EXPECT_EQ(callbacks(), 1u);
    // Projector +∞ in use is band 63, whose label is drawn or not by where
    // the camera puts it; it never reads outside the axis.
    for (const LoggedText& t : painted()) EXPECT_EQ(t.text, "18.9 kHz");
}

struct DragCase {
    float rotate, angle;
    ImVec2 move;
    float want_rotate, want_angle;
    // Where the pointer was before the pass that moves it onto the plot and
    // presses there, relative to the press; none: it rested on the plot.
    ImVec2 came_from{0, 0};
};

// Dragging the plot: 0.004 per point, rotate within -1..1, angle within
// 0..1; dragging down raises the camera. Only movement with the button down
// counts.
TEST_F(WaterfallPanel, DragOrbitsTheCamera) {
    draw();
    const ImVec2 start = plot_rect().GetCenter();
    for (const DragCase& c : {
             DragCase{0, 0.5f, {50, 25}, 0.2f, 0.6f}, DragCase{0, 0.5f, {-100, -50}, -0.4f, 0.3f},
             DragCase{0.9f, 0.0f, {100, -30}, 1.0f, 0.0f},
             DragCase{-0.9f, 0.95f, {-100, 40}, -1.0f, 1.0f},
             DragCase{5, -2, {10, 10}, 1.0f, 0.0f},                 // stored outside the range
             DragCase{0, 0.5f, {50, 25}, 0.2f, 0.6f, {-60, -200}},  // moved in and pressed at once
         }) {
        f.waterfall.rotate = c.rotate;
        f.waterfall.angle = c.angle;
        RigFrame drag = frame;
        drag.passes = 4;
        drag.events = {
            {EvPointerMoved{start + c.came_from}},
            {EvPointerMoved{start}, EvPointerButton{start, PointerButton::Primary, true, {}}},
            {EvPointerMoved{start + c.move}},
            {EvPointerButton{start + c.move, PointerButton::Primary, false, {}}}};
        panel_rig_draw(*rig, drag, f, PanelKind::Waterfall);
        EXPECT_NEAR(f.waterfall.rotate, c.want_rotate, 1e-5) << c.move;
        EXPECT_NEAR(f.waterfall.angle, c.want_angle, 1e-5) << c.move;
        EXPECT_EQ(f.waterfall.zoom, 2.4f);
    }
}

struct WheelCase {
    const char* name;
    bool over_plot;
    EvWheel wheel;
    float zoom, want_zoom;
};

// The wheel over the plot zooms by 0.004 per point (a line is 40 points)
// within 1.3..4.5 and is the plot's alone: the scrolling area around the
// panel keeps its position, and the cursor is the grab cursor. Over the
// header row it scrolls the area.
TEST_F(WaterfallPanel, WheelZoomsInPointsAndDoesNotScrollTheGrid) {
    // The panel's card stands below a spacer, in view once scrolled.
    constexpr float kSpacer = 100, kPanelHeight = 320, kScrolledTo = 60;
    for (const WheelCase& c : {
             WheelCase{"up 40 points", true, {WheelUnit::Point, {0, 40}, {}}, 2.4f, 2.24f},
             WheelCase{"down 20 points", true, {WheelUnit::Point, {0, -20}, {}}, 2.4f, 2.48f},
             WheelCase{"up one line", true, {WheelUnit::Line, {0, 1}, {}}, 2.4f, 2.24f},
             WheelCase{"down past the far end", true, {WheelUnit::Line, {0, -3}, {}}, 4.3f, 4.5f},
             WheelCase{"up past the near end", true, {WheelUnit::Line, {0, 2}, {}}, 1.5f, 1.3f},
             WheelCase{"from a stored 10", true, {WheelUnit::Line, {0, 1}, {}}, 10.0f, 4.5f},
             WheelCase{"over the header", false, {WheelUnit::Line, {0, -1}, {}}, 2.4f, 2.4f},
         }) {
        f.waterfall.zoom = c.zoom;
        auto grid = panel_rig_new();
        RigFrame run = frame;
        run.region_size = ImVec2(480, 400);
        const ImVec2 panel = run.region_pos + ImVec2(0, kSpacer - kScrolledTo);
        const ImVec2 at = panel + ImVec2(240, c.over_plot ? kPanelHeight - 40 : 6);
        run.passes = 4;
        run.events = {{}, {EvPointerMoved{at}}, {c.wheel}, {}};
        std::vector<float> scroll;
        panel_rig_run(*grid, run, [&] {
            ImGui::BeginChild("scrolling-grid", run.region_size);
            if (scroll.empty()) ImGui::SetScrollY(kScrolledTo);
            ImGui::Dummy(ImVec2(480, kSpacer - ImGui::GetStyle().ItemSpacing.y));
            ImGui::BeginChild("waterfall-card", ImVec2(480, kPanelHeight), false,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
            draw_waterfall(*f.state, panel_fixture_context(f), f.waterfall);
            ImGui::EndChild();
            ImGui::Dummy(ImVec2(480, 600));
            scroll.push_back(ImGui::GetScrollY());
            ImGui::EndChild();
        });
        EXPECT_NEAR(f.waterfall.zoom, c.want_zoom, 1e-5) << c.name;
        EXPECT_EQ(scroll.at(1), kScrolledTo) << c.name;
        if (c.over_plot) {
            EXPECT_EQ(scroll.back(), kScrolledTo) << c.name;
            EXPECT_EQ(grid->last.cursor, kGrabCursor) << c.name;
        } else {
            EXPECT_GT(scroll.back(), kScrolledTo) << c.name;
        }
    }
}

// Freeze takes effect from the next frame: the updates after it write no
// row, and rows flow again once it is off.
TEST_F(WaterfallPanel, FreezeStopsRows) {
    feed_updates(6);
    draw();
    click("Freeze");
    ASSERT_TRUE(f.waterfall.frozen);
    draw();
    EXPECT_TRUE(f.state->waterfall_frozen);
    const std::uint64_t head = f.state->waterfall_head;
    const std::size_t pending = f.state->pending_rows.size();
    feed_updates(8);
    EXPECT_EQ(f.state->waterfall_head, head);
    EXPECT_EQ(f.state->pending_rows.size(), pending);

    click("Freeze");
    draw();
    EXPECT_FALSE(f.state->waterfall_frozen);
    feed_updates(8);
    EXPECT_EQ(f.state->waterfall_head, (head + 4) % kWaterfallRows);
}

// The rows are taken on the axis the panel last passed on: a sine at the
// middle of band 3 of the linear axis (1112.7 Hz) peaks in band 37 of the
// logarithmic one.
TEST_F(WaterfallPanel, LinearAxisReachesTheRowsFromTheNextFrame) {
    for (const auto& [linear, band] : {std::pair{true, 3}, std::pair{false, 37}}) {
        f.waterfall.linear = linear;
        draw();
        feed_updates(2, 1112.66);
        ASSERT_FALSE(f.state->pending_rows.empty());
        const WaterfallLine& row = f.state->pending_rows[f.state->pending_rows.size() - 1].levels;
        EXPECT_EQ(std::max_element(row.begin(), row.end()) - row.begin(), band) << linear;
    }
}

// Clear empties the ring, the count and the pending rows and hands the
// clear request to that frame's surface; the write position stays. The
// next frame has nothing to draw until two rows exist again.
TEST_F(WaterfallPanel, ClearEmptiesTheHistoryAndCarriesTheRequestOnce) {
    feed_updates(12);
    draw();
    ASSERT_EQ(f.state->waterfall_filled, 6u);
    RigFrame click = click_on("Clear");
    RigFrame one = frame;
    one.passes = 1;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        one.events = {click.events[pass]};
        panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
    }
    feed_updates(4);
    const std::uint64_t head = f.state->waterfall_head;
    ASSERT_EQ(f.state->pending_rows.size(), 2u);
    one.events = {click.events[2]};  // the release: the click
    panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
    EXPECT_EQ(f.state->waterfall_filled, 0u);
    EXPECT_TRUE(f.state->pending_rows.empty());
    EXPECT_EQ(f.state->waterfall_head, head);
    for (const WaterfallLine& line : f.state->waterfall_ring)
        for (float v : line) EXPECT_EQ(v, kNoLevel);
    EXPECT_FALSE(f.state->waterfall_clear);  // moved into the callback
    EXPECT_EQ(callbacks(), 1u);

    one.events.clear();
    panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
    EXPECT_EQ(callbacks(), 0u);
    feed_updates(2);  // one row: a strip needs two
    panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
    EXPECT_EQ(callbacks(), 1u);  // carries the pending row
    EXPECT_EQ(f.state->waterfall_head, (head + 1) % kWaterfallRows);
    panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
    EXPECT_EQ(callbacks(), 0u);
}

struct SurfaceCase {
    const char* name;
    std::uint64_t filled;
    std::size_t pending;
    bool clear;
    std::size_t callbacks;
};

// A surface is handed over only with something to draw or carry; the
// callback covers the plot rect and takes the pending rows and the clear
// request along.
TEST_F(WaterfallPanel, HandsTheSurfaceOverOnlyWithSomethingToDraw) {
    draw();
    for (const SurfaceCase& c : {
             SurfaceCase{"empty", 0, 0, false, 0},
             SurfaceCase{"one row, uploaded", 1, 0, false, 0},
             SurfaceCase{"two rows", 2, 0, false, 1},
             SurfaceCase{"a pending row", 1, 1, false, 1},
             SurfaceCase{"a clear request", 0, 0, true, 1},
         }) {
        f.state->waterfall_filled = c.filled;
        f.state->pending_rows.clear();
        for (std::size_t i = 0; i < c.pending; ++i) f.state->pending_rows.push(WaterfallRow{});
        f.state->waterfall_clear = c.clear;
        RigFrame one = frame;
        one.passes = 1;
        panel_rig_draw(*rig, one, f, PanelKind::Waterfall);
        ASSERT_EQ(callbacks(), c.callbacks) << c.name;
        EXPECT_TRUE(f.state->pending_rows.empty()) << c.name;
        EXPECT_FALSE(f.state->waterfall_clear) << c.name;
        if (c.callbacks == 0) continue;
        const PaintCallback& cb = rig->last.frame.paint_callbacks[0];
        const ImRect plot = plot_rect();
        for (const auto& [got, want] : {std::pair{cb.min, plot.Min}, std::pair{cb.max, plot.Max}}) {
            EXPECT_NEAR(got.x, want.x, 1e-3) << c.name;
            EXPECT_NEAR(got.y, want.y, 1e-3) << c.name;
        }
    }
}

struct LabelCase {
    bool wall, linear;
    float projector;
    const char* text;  // none: no label
};

// With the wall on, the highlighted band's frequency stands over the plot
// at the projected point, centre-bottom, size 10, plot_text.
TEST_F(WaterfallPanel, BandLabelFollowsTheWall) {
    feed_updates(8);
    for (const LabelCase& c : {
             LabelCase{true, false, 0.5f, "668 Hz"},
             LabelCase{true, true, 0.5f, "10.2 kHz"},
             LabelCase{true, false, 0.0f, "21 Hz"},
             LabelCase{true, false, -4.0f, "21 Hz"},  // used as 0
             LabelCase{false, false, 0.5f, nullptr},
         }) {
        f.waterfall.wall = c.wall;
        f.waterfall.linear = c.linear;
        f.waterfall.projector = c.projector;
        f.state->waterfall_filled = 8;
        draw();
        const std::vector<LoggedText> labels = painted();
        if (!c.text) {
            EXPECT_EQ(labels.size(), 0u);
            continue;
        }
        ASSERT_EQ(labels.size(), 1u) << c.text;
        const LoggedText& t = labels[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.size, 10.0f);
        EXPECT_EQ(t.color, f.theme.plot_text);
        const ImRect plot = plot_rect();
        const WaterfallSettings in_use = waterfall_settings_in_use(f.waterfall);
        const WaterfallCamera camera = waterfall_camera(in_use, plot.GetWidth(), plot.GetHeight());
        const auto at =
            waterfall_band_anchor(camera.mvp, waterfall_band(true, in_use.projector), plot);
        ASSERT_TRUE(at.has_value()) << c.text;
        EXPECT_NEAR(t.rect.GetCenter().x, at->x, 1e-3) << c.text;
        EXPECT_NEAR(t.rect.Max.y, at->y, 1e-3) << c.text;
    }
}

// From the newest rows' side, close and low, the label's point is far
// above the view: no label.
TEST_F(WaterfallPanel, NoBandLabelOffThePlot) {
    feed_updates(8);
    f.waterfall = {.rotate = 1, .angle = 0, .wall = true, .zoom = 1.3f};
    draw();
    const ImRect plot = plot_rect();
    const WaterfallCamera camera =
        waterfall_camera(waterfall_settings_in_use(f.waterfall), plot.GetWidth(), plot.GetHeight());
    ASSERT_FALSE(waterfall_band_anchor(camera.mvp, 32, plot).has_value());
    EXPECT_TRUE(painted().empty());
}

}  // namespace
}  // namespace ostrel
