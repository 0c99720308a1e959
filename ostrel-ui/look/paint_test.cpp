// The drawing vocabulary on the draw lists of headless frames.
#include "ostrel-ui/look/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "ostrel-ui/look/cut_text.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/testing/drawn_glyphs.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

// The vertices a piece of drawing added to the region's draw list.
struct Added {
    int vtx_begin = 0, vtx_end = 0;
    int cmd_begin = 0;
};

Added mark(const ImDrawList* list) { return {list->VtxBuffer.Size, 0, list->CmdBuffer.Size}; }
void close(Added& a, const ImDrawList* list) { a.vtx_end = list->VtxBuffer.Size; }

std::vector<ImDrawVert> vertices(const ImDrawList* list, const Added& a) {
    return {list->VtxBuffer.Data + a.vtx_begin, list->VtxBuffer.Data + a.vtx_end};
}

ImRect bounds(const std::vector<ImDrawVert>& vs) {
    ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (const ImDrawVert& v : vs) r.Add(v.pos);
    return r;
}

class Paint : public ::testing::Test {
  protected:
    void SetUp() override { rig = panel_rig_new(); }

    // Two passes; `draw` gets a painter over the whole region.
    void paint(const std::function<void(const Painter&)>& draw) {
        panel_rig_run(*rig, frame, [&] {
            const ImVec2 min = ImGui::GetCursorScreenPos();
            draw(painter_for(ImRect(min, min + frame.region_size)));
        });
    }

    std::unique_ptr<PanelRig> rig;
    RigFrame frame;
};

struct AnchorCase {
    TextAnchor anchor;
    float fx, fy;  // where the point lies in the text's rect, 0 to 1
};

class TextAnchors : public Paint, public ::testing::WithParamInterface<AnchorCase> {};

// The text's rect has the anchor at the point, and its glyphs lie in the
// rect (the toolkit snaps the origin down to a whole point).
TEST_P(TextAnchors, PutTheAnchorAtThePoint) {
    const AnchorCase c = GetParam();
    const ImVec2 at(200, 100);
    ImRect rect;
    Added added;
    paint([&](const Painter& p) {
        added = mark(p.list);
        rect = paint_text(p, at, c.anchor, "Highest: -12.0 dB", 11, kWhite);
        close(added, p.list);
    });
    EXPECT_FLOAT_EQ(rect.Min.x + rect.GetWidth() * c.fx, at.x);
    EXPECT_FLOAT_EQ(rect.Min.y + rect.GetHeight() * c.fy, at.y);
    EXPECT_FLOAT_EQ(rect.GetHeight(), 11.0f);
    const ImRect glyphs = bounds(vertices(rig->region_list, added));
    EXPECT_GE(glyphs.Min.x, rect.Min.x - 1);
    EXPECT_GE(glyphs.Min.y, rect.Min.y - 1);
    EXPECT_LE(glyphs.Max.x, rect.Max.x);
    EXPECT_LE(glyphs.Max.y, rect.Max.y);
    ASSERT_EQ(rig->log.entries.size(), 1u);
    EXPECT_EQ(rig->log.entries[0].text, "Highest: -12.0 dB");
    EXPECT_EQ(rig->log.entries[0].rect.Min, rect.Min);
    EXPECT_EQ(rig->log.entries[0].rect.Max, rect.Max);
}

INSTANTIATE_TEST_SUITE_P(Paint, TextAnchors,
                         ::testing::Values(AnchorCase{TextAnchor::LeftTop, 0, 0},
                                           AnchorCase{TextAnchor::LeftCenter, 0, 0.5f},
                                           AnchorCase{TextAnchor::LeftBottom, 0, 1},
                                           AnchorCase{TextAnchor::CenterTop, 0.5f, 0},
                                           AnchorCase{TextAnchor::CenterCenter, 0.5f, 0.5f},
                                           AnchorCase{TextAnchor::CenterBottom, 0.5f, 1},
                                           AnchorCase{TextAnchor::RightTop, 1, 0},
                                           AnchorCase{TextAnchor::RightCenter, 1, 0.5f},
                                           AnchorCase{TextAnchor::RightBottom, 1, 1}));

// A size in points is the same size at every pixel density: the text uses
// the font baked for its family and size, scaled back to points.
TEST_F(Paint, TextKeepsItsSizeInPointsAtEveryPixelDensity) {
    struct Case {
        float native, zoom;
    };
    std::vector<float> widths;
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{1, 0.7f}, Case{1.5f, 2}}) {
        frame.native_pixels_per_point = c.native;
        frame.zoom = c.zoom;
        ImRect mono, prop, glyphs;
        paint([&](const Painter& p) {
            Added a = mark(p.list);
            mono = paint_text(p, {20, 20}, TextAnchor::LeftTop, "-12.0", 15, kWhite,
                              TextFamily::Monospace);
            close(a, p.list);
            glyphs = bounds(vertices(p.list, a));
            prop = paint_text(p, {20, 60}, TextAnchor::LeftTop, "-12.0", 15, kWhite);
        });
        widths.push_back(mono.GetWidth());
        EXPECT_FLOAT_EQ(mono.GetHeight(), 15.0f);
        EXPECT_NE(mono.GetWidth(), prop.GetWidth()) << "monospace and proportional differ";
        // Digits of a 15-point face are roughly 10 points tall.
        EXPECT_GT(glyphs.GetHeight(), 8.0f) << c.native << " " << c.zoom;
        EXPECT_LT(glyphs.GetHeight(), 15.0f) << c.native << " " << c.zoom;
        ASSERT_EQ(rig->log.entries.size(), 2u);
        EXPECT_EQ(rig->log.entries[0].family, TextFamily::Monospace);
        EXPECT_EQ(rig->log.entries[0].size, 15.0f);
    }
    // Advances snap to whole pixels, so small densities differ a little.
    for (float w : widths) EXPECT_NEAR(w, widths[0], widths[0] * 0.1f);
}

TEST_F(Paint, LabelsTakeLayoutSpaceAndAreLogged) {
    ImVec2 before, after;
    panel_rig_run(*rig, frame, [&] {
        before = ImGui::GetCursorScreenPos();
        small_label("Highest: —", kWhite);
        strong_label("48.0 kHz · 2 ch · ≈16-bit", kWhite);
        after = ImGui::GetCursorScreenPos();
    });
    ASSERT_EQ(rig->log.entries.size(), 2u);
    const LoggedText& small = rig->log.entries[0];
    const LoggedText& strong = rig->log.entries[1];
    EXPECT_EQ(small.origin, TextOrigin::Label);
    EXPECT_EQ(small.size, kSmallTextSize);
    EXPECT_EQ(small.rect.Min, before);
    EXPECT_EQ(strong.family, TextFamily::SgBold);
    EXPECT_EQ(strong.size, kBodyTextSize);
    EXPECT_GT(strong.rect.Min.y, small.rect.Max.y - 0.01f);
    EXPECT_GT(after.y, strong.rect.Max.y - 0.01f);
}

struct RightToLeftCase {
    const char* what;
    std::string logical;
    std::string visual;  // left to right, as drawn
    friend void PrintTo(const RightToLeftCase& c, std::ostream* os) { *os << c.what; }
};

class RightToLeftText : public Paint, public ::testing::WithParamInterface<RightToLeftCase> {};

std::string without_spaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

ImRect item_rect() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

// Painted, as a label, as a menu entry and in a text field at rest, a name
// is drawn glyph by glyph in reading order, Arabic letters joined, within
// the rect it was measured to fill; the field's text stays as typed.
TEST_P(RightToLeftText, IsDrawnInReadingOrderByEveryTextDrawer) {
    const RightToLeftCase& c = GetParam();
    std::string field = c.logical;
    ImRect painted, label, entry, field_rect;
    panel_rig_run(*rig, frame, [&] {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        painted = paint_text(painter_for(ImRect(min, min + frame.region_size)),
                             min + ImVec2(240, 10), TextAnchor::LeftTop, c.logical, 13, kWhite);
        body_label(c.logical, kWhite);
        label = item_rect();
        menu_entry(c.logical, false, 200);
        entry = item_rect();
        line_field("##field", field, 200);
        field_rect = item_rect();
    });
    const ImVec2 slack(2, 2);
    for (const ImRect& r : {painted, label, entry, field_rect}) {
        EXPECT_EQ(drawn_glyphs(*rig->region_list, ImRect(r.Min - slack, r.Max + slack)),
                  without_spaces(c.visual))
            << r.Min;
    }
    EXPECT_EQ(field, c.logical);
    ASSERT_FALSE(rig->log.entries.empty());
    EXPECT_EQ(rig->log.entries[0].text, c.logical);
}

INSTANTIATE_TEST_SUITE_P(Paint, RightToLeftText,
                         ::testing::Values(RightToLeftCase{"Hebrew", "שלום עולם", "םלוע םולש"},
                                           // seen initial, lam-alef final ligature, meem isolated
                                           RightToLeftCase{"Arabic", "سلام", "\uFEE1\uFEFC\uFEB3"},
                                           RightToLeftCase{"HebrewDigitsLatin", "מיקס 2024 Final",
                                                           "Final 2024 סקימ"},
                                           // meem initial, zain final, yeh initial, jeem final
                                           RightToLeftCase{"ArabicDigitsLatin", "مزيج 24 Mix",
                                                           "Mix 24 \uFE9E\uFEF3\uFEB0\uFEE3"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PaintTextLog, RecordsOnlyWhileInstalled) {
    TextLog log;
    text_log_install(&log);
    text_log_note("a", {}, TextFamily::Proportional, 9, kWhite, TextOrigin::Painted);
    text_log_install(nullptr);
    text_log_note("b", {}, TextFamily::Proportional, 9, kWhite, TextOrigin::Painted);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "a");
}

struct ClipCase {
    const char* name;
    ImRect rect;      // relative to the region
    ImRect expected;  // the painter's clip, relative to the region
};

class PainterClip : public Paint, public ::testing::WithParamInterface<ClipCase> {};

// The painter's clip is the region's clip cut down to the rect; a shape
// larger than both reaches only the intersection.
TEST_P(PainterClip, IsTheIntersectionOfRegionAndRect) {
    const ClipCase c = GetParam();
    frame.region_size = ImVec2(300, 200);
    Painter painter;
    Added added;
    panel_rig_run(*rig, frame, [&] {
        const ImVec2 o = ImGui::GetCursorScreenPos();
        painter = painter_for(ImRect(o + c.rect.Min, o + c.rect.Max));
        added = mark(painter.list);
        paint_rect(painter, ImRect(o - ImVec2(500, 500), o + ImVec2(900, 900)), 0, kWhite);
        close(added, painter.list);
    });
    const ImVec2 o = frame.region_pos;
    EXPECT_EQ(painter.clip.Min, o + c.expected.Min) << c.name;
    EXPECT_EQ(painter.clip.Max, o + c.expected.Max) << c.name;
    const ImDrawList* list = rig->region_list;
    if (c.expected.GetArea() == 0) {
        EXPECT_EQ(added.vtx_end, added.vtx_begin) << c.name;
        return;
    }
    ASSERT_GT(added.vtx_end, added.vtx_begin);
    bool found = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        const ImVec4 want(painter.clip.Min.x, painter.clip.Min.y, painter.clip.Max.x,
                          painter.clip.Max.y);
        found |= cmd.ClipRect.x == want.x && cmd.ClipRect.y == want.y && cmd.ClipRect.z == want.z &&
                 cmd.ClipRect.w == want.w;
    }
    EXPECT_TRUE(found) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Paint, PainterClip,
    ::testing::Values(ClipCase{"inside", ImRect(10, 10, 110, 60), ImRect(10, 10, 110, 60)},
                      ClipCase{"past the bottom right", ImRect(250, 150, 400, 260),
                               ImRect(250, 150, 300, 200)},
                      ClipCase{"past the top left", ImRect(-40, -30, 20, 30), ImRect(0, 0, 20, 30)},
                      ClipCase{"outside", ImRect(320, 10, 400, 60), ImRect(320, 10, 320, 60)}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Quads are two triangles each, four vertices of the quad's own colour (no
// transparent fringe), in one draw command; past 65,536 vertices the draw
// list moves on to a new vertex offset and still draws every quad.
TEST_F(Paint, QuadsFormOneMeshWithoutFringe) {
    for (int n : {1, 2048, 20000}) {
        Added added;
        int idx_before = 0, idx_after = 0;
        const Color c = at_alpha(color_opaque(105, 223, 205), 90);
        paint([&](const Painter& p) {
            added = mark(p.list);
            idx_before = p.list->IdxBuffer.Size;
            QuadMesh mesh(p);
            for (int i = 0; i < n; ++i) {
                const ImVec2 at(10.0f + (i % 200) * 1.5f, 10.0f + (i / 200) * 1.5f);
                mesh_quad(mesh, at - ImVec2(0.75f, 0.75f), at + ImVec2(0.75f, 0.75f), c);
            }
            close(added, p.list);
            idx_after = p.list->IdxBuffer.Size;
        });
        const std::vector<ImDrawVert> vs = vertices(rig->region_list, added);
        ASSERT_EQ(vs.size(), std::size_t(4 * n));
        EXPECT_EQ(idx_after - idx_before, 6 * n);
        for (const ImDrawVert& v : vs) ASSERT_EQ(v.col, im_color(c));
        EXPECT_EQ(vs[0].pos, ImVec2(9.25f, 9.25f));
        EXPECT_EQ(vs[2].pos, ImVec2(10.75f, 10.75f));
        std::size_t drawn = 0;
        for (const ImDrawCmd& cmd : rig->region_list->CmdBuffer) drawn += cmd.ElemCount;
        EXPECT_GE(drawn, std::size_t(6 * n));
        if (n < 10000) {
            int commands_with_quads = 0;
            for (int i = added.cmd_begin - 1; i < rig->region_list->CmdBuffer.Size; ++i) {
                if (i >= 0 && rig->region_list->CmdBuffer[i].ElemCount > 0) ++commands_with_quads;
            }
            EXPECT_EQ(commands_with_quads, 1) << n;
        }
    }
}

TEST_F(Paint, GradientQuadRunsFromTopColourToBottomColour) {
    Added added;
    const Color top = color_opaque(182, 163, 240), bottom = color_opaque(105, 223, 205);
    paint([&](const Painter& p) {
        added = mark(p.list);
        QuadMesh mesh(p);
        mesh_quad_gradient(mesh, {30, 50}, {10, 20}, top, bottom);
        close(added, p.list);
    });
    const std::vector<ImDrawVert> vs = vertices(rig->region_list, added);
    ASSERT_EQ(vs.size(), 4u);
    EXPECT_EQ(vs[0].pos, ImVec2(10, 20));
    EXPECT_EQ(vs[2].pos, ImVec2(30, 50));
    for (const ImDrawVert& v : vs) {
        EXPECT_EQ(v.col, v.pos.y == 20.0f ? im_color(top) : im_color(bottom));
    }
}

// Every translucent slot of every theme is its base colour at the slot's
// alpha; the painter hands the toolkit the straight colour.
TEST(PaintColour, AtAlphaMatchesTheThemesTranslucentSlots) {
    for (const char* name : {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
        const Theme t = theme_by_name(name);
        struct Case {
            Color base;
            std::uint8_t alpha;
            Color slot;
        };
        for (Case c : {Case{t.accent, 33, t.accent_soft}, Case{t.accent2, 89, t.series2_fill},
                       Case{t.text, 71, t.plot_text_soft}, Case{t.text, 114, t.plot_text_mid},
                       Case{t.text_dim, 140, t.plot_label_strong}, Case{t.accent, 255, t.accent}}) {
            EXPECT_EQ(at_alpha(c.base, c.alpha), c.slot) << name << " alpha " << int(c.alpha);
        }
        EXPECT_EQ(at_alpha(t.accent, 0), Color{}) << name;
    }
    EXPECT_EQ(at_alpha(kWhite, 128), (Color{128, 128, 128, 128}));
    EXPECT_EQ(im_color(at_alpha(kWhite, 128)), IM_COL32(255, 255, 255, 128));
    EXPECT_EQ(at_alpha(kBlack, 102), (Color{0, 0, 0, 102}));
}

struct DashCase {
    float length;
    std::set<float> xs;  // the dashes' ends along the line
};

TEST_F(Paint, DashedLineStartsWithADashAndEndsAtTheEndPoint) {
    for (const DashCase& c : {DashCase{16, {0, 4, 7, 11, 14, 16}},
                              DashCase{18, {0, 4, 7, 11, 14, 18}}, DashCase{3, {0, 3}}}) {
        Added added;
        paint([&](const Painter& p) {
            added = mark(p.list);
            const ImVec2 a = p.clip.Min + ImVec2(10, 30);
            paint_dashed_line(p, a, a + ImVec2(c.length, 0), 1, kWhite, 4, 3);
            close(added, p.list);
        });
        std::set<float> xs;
        for (const ImDrawVert& v : vertices(rig->region_list, added)) {
            xs.insert(v.pos.x - frame.region_pos.x - 10);
        }
        EXPECT_EQ(xs, c.xs) << c.length;
    }
}

// Rendered: the inside stroke covers the rect's outermost two pixels and
// nothing outside it.
TEST_F(Paint, RectStrokeLiesInsideTheRect) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig).ok());
    frame.screen = ImVec2(160, 120);
    frame.region_pos = ImVec2(0, 0);
    frame.region_size = frame.screen;
    const Color fill = color_opaque(0, 0, 255), line = color_opaque(255, 255, 255);
    paint([&](const Painter& p) {
        paint_rect(p, ImRect(20, 20, 120, 80), 0, fill, Stroke{2, line});
    });
    auto px = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * 160 + x) * 4;
        return std::array<int, 3>{rig->pixels[i], rig->pixels[i + 1], rig->pixels[i + 2]};
    };
    for (auto [outside, edge, inner, inside] :
         {std::array<std::array<int, 2>, 4>{{{19, 50}, {20, 50}, {21, 50}, {22, 50}}},
          {{{119 + 1, 50}, {119, 50}, {118, 50}, {117, 50}}},
          {{{70, 19}, {70, 20}, {70, 21}, {70, 22}}},
          {{{70, 80}, {70, 79}, {70, 78}, {70, 77}}}}) {
        // Red tells the stroke from the blue fill and the black outside.
        EXPECT_LT(px(outside[0], outside[1])[2], 30) << outside[0] << "," << outside[1];
        EXPECT_GT(px(edge[0], edge[1])[0], 200) << edge[0] << "," << edge[1];
        EXPECT_GT(px(inner[0], inner[1])[0], 200) << inner[0] << "," << inner[1];
        EXPECT_LT(px(inside[0], inside[1])[0], 30) << inside[0] << "," << inside[1];
        EXPECT_GT(px(inside[0], inside[1])[2], 200) << inside[0] << "," << inside[1];
    }
}

TEST_F(Paint, EmptyShapesDrawNothing) {
    Added added;
    paint([&](const Painter& p) {
        added = mark(p.list);
        const ImVec2 o = p.clip.Min;
        paint_rect(p, ImRect(o + ImVec2(10, 10), o + ImVec2(10, 40)), 0, kWhite);  // no width
        paint_rect(p, ImRect(o + ImVec2(30, 40), o + ImVec2(20, 10)), 2, kWhite);  // inverted
        paint_rect(p, ImRect(o, o + ImVec2(NAN, 5)), 0, kWhite);
        paint_polyline(p, std::vector<ImVec2>{o}, 1, kWhite);
        paint_dashed_line(p, o, o, 1, kWhite, 4, 3);
        paint_line(p, o, o + ImVec2(40, 0), 1, Color{});
        close(added, p.list);
    });
    EXPECT_EQ(added.vtx_end, added.vtx_begin);
}

// A text cut to a width keeps whole characters, drops the blanks before
// the "…" and fits the width with it; one that fits is left as it is.
TEST_F(Paint, CutToWidthKeepsWholeCharactersAndFits) {
    struct Case {
        const char* text;
        float width_of;  // the width, as that of this many "0"s
        const char* want;
    };
    std::vector<std::string> got;
    panel_rig_run(*rig, frame, [&] {
        got.clear();
        const float digit = text_size("0", kBodyTextSize).x;
        for (const Case& c : {Case{"short", 40, "short"}, Case{"Ärger über Öl", 5, ""},
                              Case{"two  words", 4.5f, ""}, Case{"anything", 0.5f, "…"},
                              Case{"anything", 0, "…"}}) {
            const float width = c.width_of * digit;
            const std::string cut = cut_to_width(c.text, width);
            got.push_back(cut);
            if (*c.want) {
                EXPECT_EQ(cut, c.want) << c.text;
                continue;
            }
            // Cut: a start of the text, no blank before the "…", within the width.
            ASSERT_TRUE(cut.ends_with("…")) << cut;
            const std::string kept = cut.substr(0, cut.size() - 3);
            EXPECT_TRUE(std::string_view(c.text).starts_with(kept)) << cut;
            EXPECT_FALSE(kept.ends_with(" ")) << cut;
            EXPECT_LE(text_size(cut, kBodyTextSize).x, width) << cut;
            // Not one character more (past the blanks dropped) would have fitted.
            const std::string_view rest = std::string_view(c.text).substr(kept.size());
            std::size_t next = rest.find_first_not_of(' ') + 1;
            while (next < rest.size() && (static_cast<unsigned char>(rest[next]) & 0xC0) == 0x80)
                ++next;
            EXPECT_GT(text_size(kept + std::string(rest.substr(0, next)) + "…", kBodyTextSize).x,
                      width)
                << cut;
        }
    });
    EXPECT_EQ(got.size(), 5u);
}

}  // namespace
}  // namespace ostrel
