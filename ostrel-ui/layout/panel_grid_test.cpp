// The panel grid on headless frames: cards, titles and content where the
// packer puts them, the size controls, and reordering by dragging a title.
#include "ostrel-ui/layout/panel_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/layout/grid_packer.hpp"
#include "ostrel-ui/testing/panel_test_input.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

using K = PanelKind;

constexpr float kTitleSize = 13.0f;

EvPointerButton press(ImVec2 at) { return {at, PointerButton::Primary, true, {}}; }
EvPointerButton release(ImVec2 at) { return {at, PointerButton::Primary, false, {}}; }

ImRect bounds_of(const std::vector<ImVec2>& points) {
    ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (ImVec2 p : points) r.Add(p);
    return r;
}

class PanelGrid : public ::testing::Test {
  protected:
    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    InstanceState instance;
    RigFrame frame = [] {
        RigFrame r;
        r.screen = ImVec2(1620, 1520);
        r.region_pos = ImVec2(10, 10);
        r.region_size = ImVec2(1600, 1500);
        return r;
    }();

    // The first frame bakes the fonts the others use.
    void SetUp() override { run({{}, {}}); }

    // One pass per entry, each with its events.
    void run(std::vector<std::vector<GuiEvent>> passes) {
        RigFrame r = frame;
        r.passes = static_cast<int>(passes.size());
        r.events = std::move(passes);
        panel_rig_run(*rig, r, [&] { panel_grid(instance, *f.state, panel_fixture_context(f)); });
    }
    void step(std::vector<GuiEvent> events = {}) { run({std::move(events)}); }

    // Where the packer puts the kind's card for the current layout.
    ImRect card(PanelKind kind) const {
        for (const GridPlacement& p : grid_pack(instance.layout, frame.region_size.x).placements) {
            if (p.kind == kind) {
                return ImRect(frame.region_pos + ImVec2(p.x0, p.y0),
                              frame.region_pos + ImVec2(p.x1, p.y1));
            }
        }
        ADD_FAILURE() << panel_kind_name(kind) << " is not placed";
        return {};
    }
    ImVec2 centre(PanelKind kind) const { return card(kind).GetCenter(); }

    // The texts of the kind's title row, left to right.
    std::vector<LoggedText> title_row(PanelKind kind) const {
        const ImRect c = card(kind);
        const ImRect row(c.Min + ImVec2(6, 6), ImVec2(c.Max.x - 6, c.Min.y + 6 + 18));
        std::vector<LoggedText> out;
        for (const LoggedText& t : rig->log.entries) {
            if (t.origin != TextOrigin::Painted && row.Contains(t.rect.GetCenter())) {
                out.push_back(t);
            }
        }
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.rect.Min.x < b.rect.Min.x; });
        return out;
    }
    std::vector<std::string> title_texts(PanelKind kind) const {
        std::vector<std::string> out;
        for (const LoggedText& t : title_row(kind)) out.push_back(t.text);
        return out;
    }
    // The centre of the n-th text of the title row (0 is the title).
    ImVec2 control(PanelKind kind, std::size_t n) const {
        const std::vector<LoggedText> row = title_row(kind);
        EXPECT_GT(row.size(), n) << panel_kind_name(kind);
        return row.size() > n ? row[n].rect.GetCenter() : ImVec2(-1, -1);
    }
    ImVec2 title(PanelKind kind) const { return control(kind, 0); }

    void click(ImVec2 at) {
        run({{EvPointerMoved{at}, press(at)}, {release(at)}});
        step({EvPointerGone{}});
    }

    std::optional<PanelKind> dragged() const {
        return ui_memory<std::optional<PanelKind>>(*rig->ui, "ostrel-panel-drag");
    }

    int titles_drawn(PanelKind kind) const {
        return static_cast<int>(std::count_if(
            rig->log.entries.begin(), rig->log.entries.end(), [&](const LoggedText& t) {
                return t.origin == TextOrigin::Label && t.size == kTitleSize &&
                       t.text == panel_kind_title(kind);
            }));
    }

    // The panel child region drawn this frame whose top-left corner lies
    // within half a point of `at`.
    const ImGuiWindow* panel_region_at(ImVec2 at) const {
        for (const ImGuiWindow* w : rig->ui->imgui->Windows) {
            if (!w->Active ||
                std::string_view(w->Name).find("/ostrel-panel_") == std::string_view::npos)
                continue;
            if (std::abs(w->Pos.x - at.x) <= 0.5f && std::abs(w->Pos.y - at.y) <= 0.5f) return w;
        }
        return nullptr;
    }

    // Vertices of colour c (the toolkit's straight colour) inside r, from
    // every draw list of the last pass.
    std::vector<ImVec2> vertices(ImU32 c, const ImRect& r) const {
        std::vector<ImVec2> out;
        const ImDrawData* data = rig->last.frame.draw_data;
        for (int i = 0; i < data->CmdListsCount; ++i) {
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
                if (v.col == c && r.Contains(v.pos)) out.push_back(v.pos);
            }
        }
        return out;
    }
    // The highest alpha of the glyph vertices in r whose colour is c's.
    int glyph_alpha(Color c, const ImRect& r) const {
        const ImU32 rgb = im_color(c) & ~IM_COL32_A_MASK;
        int alpha = -1;
        const ImDrawData* data = rig->last.frame.draw_data;
        for (int i = 0; i < data->CmdListsCount; ++i) {
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
                if ((v.col & ~IM_COL32_A_MASK) == rgb && r.Contains(v.pos)) {
                    alpha = std::max(alpha, int(v.col >> IM_COL32_A_SHIFT));
                }
            }
        }
        return alpha;
    }
};

// Every default panel: its card in bg1 where the packer says, its title at
// the top-left of the child region 6 points inside, and its content region
// below the 22-point title row down to 6 points above the card's bottom.
TEST_F(PanelGrid, CardsTitlesAndContentFollowThePacker) {
    step();
    const ImU32 bg1 = im_color(f.theme.bg1), plot_bg = im_color(f.theme.plot_bg);
    int framed = 0;
    for (const GridPlacement& p : grid_pack(instance.layout, 1600).placements) {
        SCOPED_TRACE(panel_kind_name(p.kind));
        const ImRect c = card(p.kind);
        // The fill's solid vertices sit half a point inside its edge.
        const ImRect fill = bounds_of(vertices(bg1, c));
        EXPECT_NEAR(fill.Min.x, c.Min.x + 0.5f, 0.01f);
        EXPECT_NEAR(fill.Min.y, c.Min.y + 0.5f, 0.01f);
        EXPECT_NEAR(fill.Max.x, c.Max.x - 0.5f, 0.01f);
        EXPECT_NEAR(fill.Max.y, c.Max.y - 0.5f, 0.01f);

        const std::vector<LoggedText> row = title_row(p.kind);
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[0].text, panel_kind_title(p.kind));
        // Child regions lie on whole points: each edge within half a point.
        EXPECT_NEAR(row[0].rect.Min.x, c.Min.x + 6, 0.5f);
        EXPECT_NEAR(row[0].rect.GetCenter().y, c.Min.y + 6 + 9, 0.01f);
        EXPECT_LE(row.back().rect.Max.x, c.Max.x - 6);

        const ImGuiWindow* child = panel_region_at(c.Min + ImVec2(6, 6));
        ASSERT_TRUE(child);
        EXPECT_NEAR(child->Size.x, c.GetWidth() - 12, 1.0f);
        EXPECT_FLOAT_EQ(child->Size.y, c.GetHeight() - 12);

        // Where the panel paints a plot frame, it fills the content region.
        const ImRect content(c.Min + ImVec2(6, 6 + 22), c.Max - ImVec2(6, 6));
        ASSERT_FLOAT_EQ(content.GetHeight(), p.content);
        const std::vector<ImVec2> plot_vertices = vertices(plot_bg, c);
        if (plot_vertices.empty()) continue;
        ++framed;
        const ImRect plot = bounds_of(plot_vertices);
        EXPECT_GE(plot.Min.x, content.Min.x - 0.5f);
        EXPECT_GE(plot.Min.y, content.Min.y);
        EXPECT_NEAR(plot.Max.x, content.Max.x - 0.5f, 0.51f);
        EXPECT_NEAR(plot.Max.y, content.Max.y - 0.5f, 0.01f);
    }
    EXPECT_GE(framed, 10);
}

// An order that repeats kinds and lacks others draws every kind once, the
// repeated ones where they first appear and the missing ones at the end,
// and keeps the stored order as it is.
TEST_F(PanelGrid, RepeatedAndMissingKindsDrawOnce) {
    const std::vector<PanelKind> order = {K::Meter, K::Spectrum, K::Meter, K::Scope, K::Spectrum};
    instance.layout.order = order;
    step();
    for (PanelKind k : kAllPanelKinds) EXPECT_EQ(titles_drawn(k), 1) << panel_kind_name(k);
    EXPECT_FLOAT_EQ(title(K::Meter).x, 10 + 6 + text_size("Meter", kTitleSize).x / 2);
    EXPECT_EQ(instance.layout.order, order);
}

// The default layout with the Meter drawn first, so that it stays in view
// in few columns.
LayoutState meter_first_layout(std::uint8_t columns) {
    LayoutState l;
    l.columns = columns;
    l.order.insert(l.order.begin(), K::Meter);
    return l;
}

// The controls read left to right, with the spans and heights in force.
TEST_F(PanelGrid, SizeControlsShowTheValuesInForce) {
    struct Case {
        std::uint8_t columns;
        std::optional<std::uint8_t> height, span;  // none: no entry
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {8, 2, 1, {"Meter", "−", "2r", "+", "−", "↔1", "+", "×"}},
        {8, 0, 0, {"Meter", "−", "1r", "+", "−", "↔1", "+", "×"}},
        {8, 9, 200, {"Meter", "−", "5r", "+", "−", "↔8", "+", "×"}},
        {3, {}, 5, {"Meter", "−", "2r", "+", "−", "↔3", "+", "×"}},
    };
    for (const Case& c : cases) {
        instance.layout = meter_first_layout(c.columns);
        instance.layout.heights.erase(K::Meter);
        instance.layout.spans.erase(K::Meter);
        if (c.height) instance.layout.heights[K::Meter] = *c.height;
        if (c.span) instance.layout.spans[K::Meter] = *c.span;
        step();
        EXPECT_EQ(title_texts(K::Meter), c.texts) << c.texts[2] << " " << c.texts[5];
    }
}

// Clicks change the stored height or span by one within 1..5 and 1..cols;
// at the limits they change nothing.
TEST_F(PanelGrid, SizeControlClicks) {
    enum Control { HeightDown = 1, HeightUp = 3, SpanDown = 4, SpanUp = 6 };
    struct Case {
        std::uint8_t columns, height, span;
        Control clicked;
        std::uint8_t height_after, span_after;
    };
    const Case cases[] = {
        {8, 2, 1, HeightUp, 3, 1},   {8, 2, 1, HeightDown, 1, 1}, {8, 5, 1, HeightUp, 5, 1},
        {8, 1, 1, HeightDown, 1, 1}, {8, 0, 1, HeightDown, 0, 1}, {8, 9, 1, HeightDown, 4, 1},
        {8, 2, 1, SpanUp, 2, 2},     {8, 2, 1, SpanDown, 2, 1},   {8, 2, 8, SpanUp, 2, 8},
        {8, 2, 3, SpanDown, 2, 2},   {3, 2, 5, SpanUp, 2, 5},     {3, 2, 5, SpanDown, 2, 2},
    };
    for (const Case& c : cases) {
        instance.layout = meter_first_layout(c.columns);
        instance.layout.heights[K::Meter] = c.height;
        instance.layout.spans[K::Meter] = c.span;
        step();
        click(control(K::Meter, c.clicked));
        SCOPED_TRACE(testing::Message() << "height " << int(c.height) << " span " << int(c.span)
                                        << " control " << int(c.clicked));
        EXPECT_EQ(instance.layout.heights[K::Meter], c.height_after);
        EXPECT_EQ(instance.layout.spans[K::Meter], c.span_after);
        EXPECT_EQ(instance.layout.heights.size(), LayoutState{}.heights.size());
        EXPECT_TRUE(instance.layout.enabled.empty());
    }
}

// "×" hides the panel from the frame after the click on.
TEST_F(PanelGrid, HideTakesEffectFromTheNextFrame) {
    step();
    const ImVec2 at = control(K::Scope, 7);
    run({{EvPointerMoved{at}, press(at)}, {release(at)}});
    EXPECT_EQ(titles_drawn(K::Scope), 1);
    EXPECT_EQ(instance.layout.enabled, (PanelMap<bool>{{K::Scope, false}}));
    step({EvPointerGone{}});
    EXPECT_EQ(titles_drawn(K::Scope), 0);
    EXPECT_EQ(titles_drawn(K::Meter), 1);
}

// The span buttons explain themselves; the controls are opaque only while
// the pointer is over their panel, and at 70 % elsewhere.
TEST_F(PanelGrid, HoverTextsAndOpacity) {
    step();
    auto hover_texts = [&](ImVec2 at) {
        step({EvPointerMoved{at}});
        step();
        std::vector<std::string> out;
        for (const LoggedText& t : rig->log.entries) {
            if (t.text == "wider" || t.text == "narrower") out.push_back(t.text);
        }
        return out;
    };
    EXPECT_EQ(hover_texts(control(K::Meter, 6)), std::vector<std::string>{"wider"});
    EXPECT_EQ(hover_texts(control(K::Meter, 4)), std::vector<std::string>{"narrower"});
    EXPECT_TRUE(hover_texts(control(K::Meter, 3)).empty());
    EXPECT_TRUE(hover_texts(centre(K::Meter)).empty());

    const ImRect hide = title_row(K::Meter)[7].rect;
    const Color resting = at_alpha(f.theme.text_dim, 178);
    step({EvPointerMoved{centre(K::Meter)}});
    EXPECT_EQ(glyph_alpha(f.theme.text_dim, hide), 255);
    step({EvPointerMoved{centre(K::Scope)}});
    EXPECT_EQ(glyph_alpha(resting, hide), 178);
    step({EvPointerGone{}});
    EXPECT_EQ(glyph_alpha(resting, hide), 178);
}

// The title is the drag handle: the pointer over it shows the grab cursor.
TEST_F(PanelGrid, TheTitleShowsTheGrabCursor) {
    step();
    step({EvPointerMoved{title(K::Meter)}});
    EXPECT_EQ(rig->last.cursor, kGrabCursor);
    step({EvPointerMoved{centre(K::Meter)}});
    EXPECT_EQ(rig->last.cursor, ImGuiMouseCursor_Arrow);
}

std::vector<PanelKind> moved(std::vector<PanelKind> order, std::size_t from, std::size_t to) {
    const PanelKind k = order[from];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), k);
    return order;
}

// Spectrum taken by its title through the gap between the first two rows
// and dropped onto Levels lands just after it, at index 7, and stays there
// while the pointer rests or moves a little; back onto Spectrum Bars it goes
// before it again. Nothing moves on the way through the gap.
TEST_F(PanelGrid, DragSpectrumOntoLevelsAndBack) {
    const std::vector<PanelKind> start = default_panel_order();
    const std::vector<PanelKind> after_levels = moved(start, 0, 7);
    step();
    const ImVec2 grab = title(K::Spectrum);
    const ImVec2 levels = centre(K::Levels);
    const float gap_y = frame.region_pos.y + 451;
    step({EvPointerMoved{grab}, press(grab)});
    step({EvPointerMoved{grab + ImVec2(0, 30)}});
    EXPECT_EQ(dragged(), K::Spectrum);
    for (int i = 0; i <= 8; ++i) {
        const float x = grab.x + (levels.x - grab.x) * static_cast<float>(i) / 8;
        step({EvPointerMoved{ImVec2(x, gap_y)}});
        ASSERT_EQ(instance.layout.order, start) << i;
    }
    step({EvPointerMoved{levels}});
    EXPECT_EQ(instance.layout.order, after_levels);
    EXPECT_EQ(instance.layout.order[7], K::Spectrum);
    for (int i = 0; i < 6; ++i) {
        step(i % 2 ? std::vector<GuiEvent>{}
                   : std::vector<GuiEvent>{EvPointerMoved{levels + ImVec2(float(i % 3), 1)}});
        ASSERT_EQ(instance.layout.order, after_levels) << i;
    }
    step({EvPointerMoved{centre(K::SpectrumBars)}});
    EXPECT_EQ(instance.layout.order, start);
    step();
    EXPECT_EQ(instance.layout.order, start);
    EXPECT_EQ(dragged(), K::Spectrum);
    step({release(centre(K::SpectrumBars))});
    step({EvPointerGone{}});
    EXPECT_EQ(dragged(), std::nullopt);
    EXPECT_EQ(instance.layout.order, start);
}

// The Meter dragged onto the Spectrum takes its place once; the reflow puts
// the Spectrum back under the resting pointer, which moves nothing (the
// order at release does not depend on how many frames passed). Its drag
// handle keeps its id though the panel moved from the bottom of the grid to
// the top, so the drag goes on onto Levels. While it lasts the Meter's card
// is shaded and its name follows the pointer.
TEST_F(PanelGrid, DragDoesNotOscillateAndSurvivesItsPanelMoving) {
    const std::vector<PanelKind> start = default_panel_order();
    const std::vector<PanelKind> meter_first = moved(start, 12, 0);
    step();
    const ImVec2 grab = title(K::Meter);
    const ImVec2 onto = centre(K::Spectrum);
    step({EvPointerMoved{grab}, press(grab)});
    step({EvPointerMoved{grab + ImVec2(20, 0)}});
    EXPECT_EQ(dragged(), K::Meter);
    step({EvPointerMoved{onto}});
    EXPECT_EQ(instance.layout.order, meter_first);
    ASSERT_TRUE(card(K::Spectrum).Contains(onto));
    for (int i = 0; i < 7; ++i) {
        step(i % 2 ? std::vector<GuiEvent>{}
                   : std::vector<GuiEvent>{EvPointerMoved{onto + ImVec2(float(i), 0)}});
        ASSERT_EQ(instance.layout.order, meter_first) << i;
        ASSERT_EQ(dragged(), K::Meter) << i;
    }

    const ImVec2 pointer = onto + ImVec2(6, 0);
    const ImRect shade = bounds_of(vertices(im_color(at_alpha(kBlack, 70)), card(K::Meter)));
    EXPECT_TRUE(shade.Contains(
        ImRect(card(K::Meter).Min + ImVec2(1, 1), card(K::Meter).Max - ImVec2(1, 1))));
    const auto label = std::find_if(
        rig->log.entries.begin(), rig->log.entries.end(),
        [](const LoggedText& t) { return t.origin == TextOrigin::Painted && t.text == "Meter"; });
    ASSERT_NE(label, rig->log.entries.end());
    EXPECT_NEAR(label->rect.Min.x, pointer.x + 12, 1.0f);
    EXPECT_NEAR(label->rect.GetCenter().y, pointer.y - 8, 0.01f);
    EXPECT_EQ(label->size, 11.0f);
    EXPECT_EQ(label->color, f.theme.plot_text);

    const std::size_t levels = static_cast<std::size_t>(
        std::find(meter_first.begin(), meter_first.end(), K::Levels) - meter_first.begin());
    step({EvPointerMoved{centre(K::Levels)}});
    EXPECT_EQ(instance.layout.order, moved(meter_first, 0, levels));
    step({release(centre(K::Levels))});
    step();
    EXPECT_EQ(dragged(), std::nullopt);
    EXPECT_EQ(instance.layout.order, moved(meter_first, 0, levels));
}

// A drag whose button is up is over, wherever the pointer is: nothing moves.
TEST_F(PanelGrid, ButtonUpEndsADrag) {
    ui_memory<std::optional<PanelKind>>(*rig->ui, "ostrel-panel-drag") = K::Meter;
    step({EvPointerMoved{centre(K::Spectrum)}});
    step({EvPointerMoved{centre(K::Levels)}});
    EXPECT_EQ(dragged(), std::nullopt);
    EXPECT_EQ(instance.layout.order, default_panel_order());
}

// Panels scrolled out of view are drawn all the same: the Spectrogram
// takes its pending columns, the Waterfall hands its rows on and the
// Loudness history grows, while nothing of them shows among the texts.
TEST_F(PanelGrid, PanelsOutOfViewKeepTheirStateGoing) {
    instance.layout.columns = 1;  // the Spectrum first, the others below it
    frame.region_size = ImVec2(1600, 200);
    const float fold = frame.region_pos.y + frame.region_size.y;
    for (PanelKind k : {K::Spectrogram, K::Waterfall, K::Loudness})
        ASSERT_GT(card(k).Min.y, fold + 6) << panel_kind_name(k);
    ASSERT_LT(card(K::Spectrum).Min.y, fold);
    step();
    for (int frames = 0; frames < 3; ++frames) {
        const std::uint64_t column = f.state->spectrogram_column;
        const std::size_t history = f.state->short_term_ring.size();
        f.state->pending_columns.push().fill(1.0f);
        f.state->pending_columns.push().fill(0.5f);
        f.state->pending_rows.push().ring_row = 7;
        step();
        EXPECT_TRUE(f.state->pending_columns.empty()) << frames;
        EXPECT_EQ(f.state->spectrogram_column, column + 2) << frames;
        EXPECT_TRUE(f.state->pending_rows.empty()) << frames;
        EXPECT_FALSE(f.state->waterfall_clear) << frames;
        EXPECT_EQ(f.state->short_term_ring.size(), history + 1) << frames;
    }
    EXPECT_EQ(titles_drawn(K::Spectrum), 1);
    for (PanelKind k : {K::Spectrogram, K::Waterfall, K::Loudness})
        EXPECT_EQ(titles_drawn(k), 0) << panel_kind_name(k);
    for (const LoggedText& t : rig->log.entries) {
        EXPECT_NE(t.text, "short-term history");
        EXPECT_NE(t.text, "Peak");
    }
}

// The sizes a frame bakes are those of the panels in view: the panels below
// the fold ask for none, so a grid with only the panels in view enabled
// bakes the same.
TEST_F(PanelGrid, PanelsOutOfViewAskForNoFontSizes) {
    instance.layout.columns = 1;
    frame.region_size = ImVec2(1600, 200);
    const float fold = frame.region_pos.y + frame.region_size.y;
    auto wanted = [&](const InstanceState& layout) {
        auto fresh = panel_rig_new();
        RigFrame r = frame;
        r.passes = 3;
        InstanceState drawn = layout;
        panel_rig_run(*fresh, r, [&] { panel_grid(drawn, *f.state, panel_fixture_context(f)); });
        std::vector<std::string> sizes;
        for (const FontKey& k : fresh->ui->fonts.wanted)
            sizes.push_back(std::to_string(int(k.family.kind)) + k.family.name + " " +
                            std::to_string(k.size));
        return sizes;
    };
    InstanceState in_view = instance;
    int hidden = 0;
    for (const GridPlacement& p : grid_pack(instance.layout, frame.region_size.x).placements) {
        if (frame.region_pos.y + p.y0 < fold) continue;
        in_view.layout.enabled[p.kind] = false;
        ++hidden;
    }
    ASSERT_GT(hidden, 5);
    const auto all = wanted(instance), seen = wanted(in_view);
    EXPECT_EQ(all, seen);
    // The Overview's dial, below the fold.
    EXPECT_EQ(std::count(all.begin(), all.end(), "1 22.000000"), 0);
}

// Texts whose rectangles share more than a sliver, or that stand side by
// side with less than two points between them, so that they read as one.
// Pieces of one text in several colours are drawn end to end, touching.
bool overlap(const LoggedText& a, const LoggedText& b) {
    constexpr float kSliver = 0.5f, kGap = 2.0f, kTouching = 0.01f;
    const float x = std::min(a.rect.Max.x, b.rect.Max.x) - std::max(a.rect.Min.x, b.rect.Min.x);
    const float y = std::min(a.rect.Max.y, b.rect.Max.y) - std::max(a.rect.Min.y, b.rect.Min.y);
    const bool run_together = x > -kGap && std::abs(x) > kTouching;
    return y > kSliver && (x > kSliver || run_together);
}

// The compact arrangement at the editor's narrowest columns and at wider
// ones, with a signal and a target so that every readout shows a number,
// with and without a loaded file: no text covers another.
TEST_F(PanelGrid, CompactLayoutTextsDoNotOverlap) {
    MeterEngine meter = meter_new(true, 0, 48000);
    panel_fixture_feed(f, meter, two_tones_in_noise(4 * 48000, 48000));
    f.target = streaming_target();
    instance.layout = compact_layout();
    for (const bool file : {false, true}) {
        f.analysis = file ? std::optional(loaded_file()) : std::nullopt;
        for (float width : {1430.0f, 1600.0f}) {
            frame.region_size.x = width;
            step();
            step();
            const std::vector<LoggedText>& texts = rig->log.entries;
            // What gives way: a title is cut short, the Meter keeps its 0 dB label.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const LoggedText& t) {
                return t.text.ends_with("…") && t.size == kTitleSize &&
                       std::string_view("Processing Advisor")
                           .starts_with(std::string_view(t.text).substr(0, t.text.size() - 3));
            })) << width;
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const LoggedText& t) {
                return t.text == "0" && t.size == 8 && t.family == TextFamily::Monospace;
            })) << width;
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlap(texts[i], texts[j]))
                        << width << (file ? " with a file" : "") << ": \"" << texts[i].text << "\" "
                        << texts[i].rect.Min << "-" << texts[i].rect.Max << " and \""
                        << texts[j].text << "\" " << texts[j].rect.Min << "-" << texts[j].rect.Max;
        }
    }
}

// The panels edit copies of the waterfall settings and the fixed-colormap
// flag, which reach the instance after the last panel.
TEST_F(PanelGrid, PanelSettingsReachTheInstance) {
    instance.spectro_fixed_colormap = false;
    step();
    std::optional<ImVec2> peak;
    for (const LoggedText& t : rig->log.entries) {
        if (t.origin == TextOrigin::Button && t.text == "Peak") peak = t.rect.GetCenter();
    }
    ASSERT_TRUE(peak);
    ASSERT_TRUE(card(K::Spectrogram).Contains(*peak));
    click(*peak);
    EXPECT_TRUE(instance.spectro_fixed_colormap);
}

}  // namespace
}  // namespace ostrel
