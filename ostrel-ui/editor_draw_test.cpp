// editor_draw with its header and top bar on headless frames of the whole
// central area.
#include "ostrel-ui/editor_draw.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/layout/layout_migration.hpp"
#include "ostrel-ui/look/widget_style.hpp"
#include "ostrel-ui/targets/target_menu_name.hpp"
#include "ostrel-ui/targets/targets_window.hpp"
#include "ostrel-ui/testing/contrast.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The central area of an 1100 x 740 editor: the content inset by 16 at the
// sides and 12 at the top, above the bottom bar.
RigFrame central_frame(float width = 1068) {
    RigFrame frame;
    frame.screen = ImVec2(1100, 740);
    frame.region_pos = ImVec2(16, 12);
    frame.region_size = ImVec2(width, 690);
    return frame;
}

ReferenceTarget named_target(std::string id, std::string name, bool builtin,
                             std::optional<float> lufs) {
    ReferenceTarget t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.lufs = lufs;
    t.true_peak_max_dbtp = -1.0f;
    t.builtin = builtin;
    return t;
}

const LoggedText* text_in(const TextLog& log, std::string_view text) {
    for (const LoggedText& e : log.entries) {
        if (e.text == text) return &e;
    }
    return nullptr;
}

class EditorDraw : public ::testing::Test {
  protected:
    // One frame of editor_draw; the output of each pass is kept.
    void run(const RigFrame& frame) {
        outputs.clear();
        panel_rig_run(*rig, frame, [&] {
            const PanelInput input{f.snapshot, *f.history, targets, f.sample_rate, nullptr};
            outputs.push_back(editor_draw(instance, *f.state, input));
        });
    }
    void run() { run(central_frame()); }

    // A frame that clicks the centre of the text drawn last frame as `text`.
    void click(std::string_view text) {
        run();
        const LoggedText* e = text_in(rig->log, text);
        ASSERT_NE(e, nullptr) << text;
        const ImVec2 at = e->rect.GetCenter();
        RigFrame frame = central_frame();
        frame.events = {{EvPointerMoved{at}, EvPointerButton{at, PointerButton::Primary, true, {}}},
                        {EvPointerButton{at, PointerButton::Primary, false, {}}}};
        run(frame);
    }

    // A frame with the pointer resting over the text drawn last frame.
    void hover(std::string_view text) {
        run();
        const LoggedText* e = text_in(rig->log, text);
        ASSERT_NE(e, nullptr) << text;
        RigFrame frame = central_frame();
        frame.events = {{EvPointerMoved{e->rect.GetCenter()}}};
        run(frame);
    }

    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    InstanceState instance;
    std::vector<ReferenceTarget> targets = builtin_targets();
    std::vector<PanelOutput> outputs;
};

TEST(LayoutMigration, DoublesHeightsOfVersionsBeforeTwo) {
    using Heights = PanelMap<std::uint8_t>;
    struct Case {
        std::uint32_t v;
        Heights in, out;
    };
    const Case cases[] = {
        {1,
         {{PanelKind::Spectrum, 2}, {PanelKind::Levels, 3}},
         {{PanelKind::Spectrum, 4}, {PanelKind::Levels, 5}}},
        // 0 stays at least 1; the doubling wraps on 8 bits before the limit.
        {0,
         {{PanelKind::Meter, 0}, {PanelKind::Scope, 128}, {PanelKind::Waveform, 130}},
         {{PanelKind::Meter, 1}, {PanelKind::Scope, 1}, {PanelKind::Waveform, 4}}},
        {2,
         {{PanelKind::Spectrum, 2}, {PanelKind::Levels, 3}},
         {{PanelKind::Spectrum, 2}, {PanelKind::Levels, 3}}},
        {7, {{PanelKind::Meter, 0}}, {{PanelKind::Meter, 0}}},
    };
    for (const Case& c : cases) {
        InstanceState s;
        s.v = c.v;
        s.layout.heights = c.in;
        migrate_instance_layout(s);
        EXPECT_EQ(s.layout.heights, c.out) << "v " << c.v;
        EXPECT_EQ(s.v, std::max<std::uint32_t>(c.v, 2)) << "v " << c.v;
        // Once migrated, a second run changes nothing.
        migrate_instance_layout(s);
        EXPECT_EQ(s.layout.heights, c.out) << "v " << c.v;
    }
}

TEST_F(EditorDraw, MigratesTheInstanceItDraws) {
    instance.v = 1;
    instance.layout.heights = {{PanelKind::Spectrum, 2}, {PanelKind::Levels, 3}};
    run();
    EXPECT_EQ(instance.v, 2u);
    EXPECT_EQ(instance.layout.heights,
              (PanelMap<std::uint8_t>{{PanelKind::Spectrum, 4}, {PanelKind::Levels, 5}}));
}

// The zoom label and steps read the zoom the screen is drawn at: the stored
// value clamped to 0.7 .. 2.0, or 1.0 when it is not positive or not finite.
TEST_F(EditorDraw, ZoomLabelAndStepsUseTheEffectiveZoom) {
    struct Case {
        float stored;
        const char* label;
        const char* button;  // clicked; null for none
        float after;
    };
    const Case cases[] = {
        {1.0f, "100%", "A+", 1.1f},    {0.75f, "75%", "A−", 0.7f},  {1.95f, "195%", "A+", 2.0f},
        {0.0f, "100%", nullptr, 0.0f}, {-3.0f, "100%", "A−", 0.9f}, {5.0f, "200%", "A−", 1.9f},
        {kInf, "100%", "A−", 0.9f},    {kNaN, "100%", "A+", 1.1f},  {0.5f, "70%", "A+", 0.8f},
        {1.5f, "150%", "150%", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        instance.ui_zoom = c.stored;
        run();
        const LoggedText* label = text_in(rig->log, c.label);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->origin, TextOrigin::Button);
        if (!c.button) continue;
        click(c.button);
        EXPECT_FLOAT_EQ(instance.ui_zoom, c.after);
    }
    // The label shows the change from the next frame.
    instance.ui_zoom = 1.0f;
    click("A+");
    EXPECT_NE(text_in(rig->log, "100%"), nullptr);
    run();
    EXPECT_NE(text_in(rig->log, "110%"), nullptr);
}

TEST_F(EditorDraw, ControlsShowTheirHoverTexts) {
    for (const auto& [control, hint] :
         {std::pair{"✎", "edit reference targets"}, std::pair{"100%", "reset to 100%"}}) {
        run();
        EXPECT_EQ(text_in(rig->log, hint), nullptr) << hint;
        hover(control);
        EXPECT_NE(text_in(rig->log, hint), nullptr) << hint;
    }
}

// Each frame's output carries only the request of that frame.
TEST_F(EditorDraw, SizeButtonsRequestTheirSizeInTheirFrameOnly) {
    const std::pair<const char*, SizeRequest> cases[] = {
        {"S", {760, 560}}, {"M", {1100, 740}}, {"L", {1500, 950}}, {"S", {760, 560}}};
    for (const auto& [button, size] : cases) {
        click(button);
        ASSERT_EQ(outputs.size(), 2u);
        EXPECT_EQ(outputs[0].size_request, std::nullopt) << button;
        EXPECT_EQ(outputs[1].size_request, size) << button;
        EXPECT_FALSE(outputs[1].reset);
        run();
        for (const PanelOutput& o : outputs) EXPECT_EQ(o.size_request, std::nullopt) << button;
    }
}

TEST_F(EditorDraw, ResetAsksForAResetInItsFrame) {
    click("Reset");
    EXPECT_FALSE(outputs[0].reset);
    EXPECT_TRUE(outputs[1].reset);
    EXPECT_TRUE(outputs[1].actions.empty());
    run();
    EXPECT_FALSE(outputs[1].reset);
}

// Button and combo texts read on the themed widget fills; the labels
// between them are plot labels.
TEST_F(EditorDraw, TopBarButtonsAreInTextDimAndLabelsInPlotLabel) {
    run();
    const Theme theme = theme_by_name("aurora");
    const std::pair<const char*, Color> cases[] = {
        {"aurora", theme.text_dim}, {"Spotify", theme.text_dim}, {"✎", theme.text_dim},
        {"S", theme.text_dim},      {"M", theme.text_dim},       {"L", theme.text_dim},
        {"A−", theme.text_dim},     {"100%", theme.text_dim},    {"A+", theme.text_dim},
        {"size", theme.plot_label}, {"text", theme.plot_label},
    };
    for (const auto& [text, color] : cases) {
        const LoggedText* e = text_in(rig->log, text);
        ASSERT_NE(e, nullptr) << text;
        EXPECT_EQ(e->color, color) << text;
    }
    const LoggedText* reset = text_in(rig->log, "Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_NE(reset->color, theme.text_dim);
}

TEST_F(EditorDraw, TopBarWrapsWhenTheRegionIsNarrow) {
    auto centre_y = [&](const char* text) { return text_in(rig->log, text)->rect.GetCenter().y; };
    run(central_frame(1068));
    const float line = centre_y("aurora");
    EXPECT_NEAR(centre_y("Reset"), line, 1.0f);
    EXPECT_NEAR(centre_y("size"), line, 1.0f);
    run(central_frame(300));
    EXPECT_GT(centre_y("Reset"), centre_y("aurora") + 10);
    // Labels sit on the buttons' line wherever they land.
    EXPECT_NEAR(centre_y("text"), centre_y("A−"), 1.0f);
    // Every item stays inside the region.
    for (const char* text : {"aurora", "✎", "size", "A−", "A+", "Reset"}) {
        EXPECT_LE(text_in(rig->log, text)->rect.Max.x, 16 + 300) << text;
    }
}

TEST_F(EditorDraw, ThemeComboStoresTheChosenTheme) {
    click("aurora");
    click("graphite");
    EXPECT_EQ(instance.theme, "graphite");
    run();
    EXPECT_NE(text_in(rig->log, "graphite"), nullptr);
    // An unknown name is shown as stored and drawn as aurora.
    instance.theme = "no such theme";
    run();
    const LoggedText* shown = text_in(rig->log, "no such theme");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->color, theme_by_name("aurora").text_dim);
}

// The theme combo's popup lies over the panels in the theme's colours, not
// the toolkit's stock ones: its fill is `bg2` and its frame the `border`.
TEST_F(EditorDraw, ComboPopupsAreInTheThemesColours) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    const int screen_w = static_cast<int>(central_frame().screen.x);
    const auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * screen_w + x) * 4;
        return color_opaque(rig->pixels[i], rig->pixels[i + 1], rig->pixels[i + 2]);
    };
    for (const char* name : {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
        SCOPED_TRACE(name);
        GImGui->OpenPopupStack.resize(0);
        instance.theme = name;
        click(name);
        run();  // a popup that sizes itself is shown from its second frame
        ASSERT_FALSE(GImGui->OpenPopupStack.empty());
        const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        ASSERT_NE(popup, nullptr);
        const int x0 = static_cast<int>(popup->Pos.x), y0 = static_cast<int>(popup->Pos.y);
        const int y1 = static_cast<int>(popup->Pos.y + popup->Size.y) - 1;
        const Theme t = theme_by_name(name);
        EXPECT_EQ(pixel(x0 + 2, y1 - 2), t.bg2) << im_color(pixel(x0 + 2, y1 - 2));
        EXPECT_EQ(pixel(x0, (y0 + y1) / 2), t.border) << im_color(pixel(x0, (y0 + y1) / 2));
    }
}

TEST_F(EditorDraw, TargetComboShowsAndChoosesTargets) {
    targets.push_back(named_target("spotify", "My Spotify", false, -9.0f));
    targets.push_back(named_target("mine", "Mine", false, -16.0f));
    run();
    // A built-in and a user target share the id: the built-in one comes first.
    EXPECT_NE(text_in(rig->log, "Spotify"), nullptr);
    EXPECT_EQ(selected_target(targets, instance.target), &targets[0]);

    click("Spotify");
    ImGuiContext& g = *GImGui;
    ASSERT_FALSE(g.OpenPopupStack.empty());
    const ImGuiWindow* popup = g.OpenPopupStack.back().Window;
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(popup->Size.x, 150.0f);
    click("Mine");
    EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::User, "mine"}));
    run();
    EXPECT_NE(text_in(rig->log, "Mine"), nullptr);

    click("Mine");
    click("EBU R 128 (broadcast)");
    EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::BuiltIn, "ebu-r128"}));

    instance.target = {TargetRefKind::User, "gone"};
    run();
    EXPECT_NE(text_in(rig->log, "target…"), nullptr);
}

// A control character in a user's name neither breaks the entry's line nor
// changes which target the entry chooses.
TEST_F(EditorDraw, TargetNamesWithControlCharactersShowOnOneLine) {
    targets.push_back(named_target("two-lines", "Two\nLines\x7f", false, -14.0f));
    const std::string shown = "Two\uFFFDLines\uFFFD";
    click("Spotify");
    run();
    const LoggedText* entry = text_in(rig->log, shown);
    ASSERT_NE(entry, nullptr);
    EXPECT_LT(entry->rect.GetHeight(), 1.5f * kBodyTextSize);
    click(shown);
    EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::User, "two-lines"}));
    run();
    const LoggedText* face = text_in(rig->log, shown);
    ASSERT_NE(face, nullptr);
    EXPECT_LT(face->rect.GetHeight(), 1.5f * kBodyTextSize);
}

// A name of any length makes an entry of a usable width, cut with "…",
// that still chooses its own target; short names stay whole.
TEST_F(EditorDraw, LongTargetNamesAreCutInTheMenu) {
    const std::string longest(10000, 'W');
    const std::string forty = "Forty characters, exactly: ünï сод 🎵 ok.";
    ASSERT_EQ(target_menu_name(forty), forty);
    targets.push_back(named_target("long", longest, false, -14.0f));
    targets.push_back(named_target("forty", forty + "!", false, -14.0f));
    click("Spotify");
    run();
    const std::string shown = std::string(39, 'W') + "…";
    const LoggedText* entry = text_in(rig->log, shown);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(text_in(rig->log, forty.substr(0, forty.size() - 1) + "…"), nullptr);
    ImGuiContext& g = *GImGui;
    ASSERT_FALSE(g.OpenPopupStack.empty());
    EXPECT_LT(g.OpenPopupStack.back().Window->Size.x, 600.0f);
    click(shown);
    EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::User, "long"}));
}

TEST_F(EditorDraw, TargetPopupIsAtMost440High) {
    for (int i = 0; i < 30; ++i) {
        targets.push_back(
            named_target(fmt::format("t{}", i), fmt::format("T {}", i), false, -14.0f));
    }
    click("Spotify");
    run();
    ImGuiContext& g = *GImGui;
    ASSERT_FALSE(g.OpenPopupStack.empty());
    EXPECT_FLOAT_EQ(g.OpenPopupStack.back().Window->Size.y, 440.0f);
}

// The background reaches the central window's edges: no margin around the
// region stays unthemed.
TEST_F(EditorDraw, BackgroundCoversTheWholeCentralWindow) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    instance.theme = "solar";
    run();
    const Color bg0 = theme_by_name("solar").bg0;
    auto pixel = [&](int x, int y) {
        const std::size_t i =
            (static_cast<std::size_t>(y) * 1100 + static_cast<std::size_t>(x)) * 4;
        return color_opaque(rig->pixels[i], rig->pixels[i + 1], rig->pixels[i + 2]);
    };
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{6, 300}, std::pair{1094, 300},
                               std::pair{550, 4}, std::pair{550, 738}, std::pair{1098, 738}}) {
        EXPECT_EQ(pixel(x, y), bg0) << x << ", " << y;
    }
}

// The top bar's buttons and combo boxes are painted in the theme's widget
// fills, not the toolkit's own blue, in every theme.
TEST_F(EditorDraw, TopBarWidgetsArePaintedInTheThemesFills) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    auto pixel = [&](ImVec2 at) {
        const std::size_t i =
            (static_cast<std::size_t>(at.y) * 1100 + static_cast<std::size_t>(at.x)) * 4;
        return color_opaque(rig->pixels[i], rig->pixels[i + 1], rig->pixels[i + 2]);
    };
    // Just left of the text, inside the widget's padding.
    auto fill_beside = [&](const char* text) {
        const LoggedText* e = text_in(rig->log, text);
        return e ? pixel(ImVec2(e->rect.Min.x - 2, e->rect.GetCenter().y)) : Color{};
    };
    for (const char* name : {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
        instance.theme = name;
        const WidgetColors w = widget_colors(theme_by_name(name));
        run();
        EXPECT_EQ(fill_beside("S"), w.button) << name;
        EXPECT_EQ(fill_beside("Reset"), w.button) << name;
        EXPECT_EQ(fill_beside(name), w.frame) << name;
        hover("M");
        EXPECT_EQ(fill_beside("M"), w.button_hovered) << name;
    }
}

// The strongest contrast any pixel inside `text` has against `background`:
// the ink of a text as the renderer drew it, on a screen `width` points
// wide at `ppp` pixels per point.
double ink_contrast(const PanelRig& rig, const LoggedText& text, Color background, float width,
                    float ppp) {
    const auto pixel = [&](float points) { return static_cast<int>(std::floor(points * ppp)); };
    const int stride = static_cast<int>(std::lround(width * ppp));
    double best = 1;
    for (int y = pixel(text.rect.Min.y); y < static_cast<int>(std::ceil(text.rect.Max.y * ppp));
         ++y) {
        for (int x = pixel(text.rect.Min.x); x < static_cast<int>(std::ceil(text.rect.Max.x * ppp));
             ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * stride + x) * 4;
            const Color px = color_opaque(rig.pixels[i], rig.pixels[i + 1], rig.pixels[i + 2]);
            best = std::max(best, wcag_contrast(px, background));
        }
    }
    return best;
}

// Texts on the line of `anchor`, right of it.
std::vector<const LoggedText*> beside(const TextLog& log, const LoggedText& anchor) {
    std::vector<const LoggedText*> out;
    for (const LoggedText& e : log.entries) {
        if (std::abs(e.rect.GetCenter().y - anchor.rect.GetCenter().y) < 3 &&
            e.rect.Min.x >= anchor.rect.Max.x)
            out.push_back(&e);
    }
    return out;
}

// The GRID numbers are read to choose the columns, the toolbar's captions
// name them, and the title bars' size controls have to be seen before the
// pointer comes to them. In every theme, at the scales and zooms a window
// has, the numbers not chosen stand at 4.5:1 or more against the toolbar,
// "GRID" and "ROW" and the controls at rest at 3:1 or more against theirs:
// each in its colour, and each as drawn, in its own strongest pixel.
TEST_F(EditorDraw, GridNumbersCaptionsAndRestingTitleBarControlsReadInEveryTheme) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    instance.layout.columns = 8;
    // The Spectrum alone, so that its title bar is the only one on its line.
    for (PanelKind k : kAllPanelKinds) instance.layout.enabled[k] = k == PanelKind::Spectrum;
    struct Density {
        float scale, zoom;
    };
    for (const Density d : {Density{1, 1}, Density{1, 1.3f}, Density{2, 1}}) {
        RigFrame frame = central_frame();
        frame.native_pixels_per_point = d.scale;
        frame.zoom = d.zoom;
        frame.screen = frame.screen / d.zoom;
        frame.region_size = frame.region_size / d.zoom;
        const float ppp = d.scale * d.zoom;
        for (const char* name :
             {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
            const std::string where = fmt::format("{} at scale {} zoom {}", name, d.scale, d.zoom);
            instance.theme = name;
            const Theme t = theme_by_name(name);
            run(frame);
            const auto ink = [&](const LoggedText& e, Color background) {
                return ink_contrast(*rig, e, background, frame.screen.x, ppp);
            };
            const LoggedText* grid = text_in(rig->log, "GRID");
            const LoggedText* row = text_in(rig->log, "ROW");
            ASSERT_TRUE(grid && row) << where;
            for (const LoggedText* caption : {grid, row})
                EXPECT_GE(ink(*caption, t.bg0), 3.0) << where << " " << caption->text;
            std::vector<std::string> numbers;
            for (const LoggedText* e : beside(rig->log, *grid)) {
                if (e->text.size() != 1 || e->text[0] < '1' || e->text[0] > '7') continue;
                numbers.push_back(e->text);
                EXPECT_GE(wcag_contrast(composite_over(e->color, t.bg0), t.bg0), 4.5)
                    << where << " " << e->text;
                EXPECT_GE(ink(*e, t.bg0), 4.5) << where << " " << e->text;
            }
            EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}))
                << where;

            const auto title = std::find_if(
                rig->log.entries.begin(), rig->log.entries.end(), [](const LoggedText& e) {
                    return e.text == "Spectrum" && e.origin == TextOrigin::Label;
                });
            ASSERT_NE(title, rig->log.entries.end()) << where;
            std::vector<std::string> controls;
            for (const LoggedText* e : beside(rig->log, *title)) {
                controls.push_back(e->text);
                EXPECT_GE(wcag_contrast(composite_over(e->color, t.bg1), t.bg1), 3.0)
                    << where << " " << e->text;
                EXPECT_GE(ink(*e, t.bg1), 3.0) << where << " " << e->text;
            }
            EXPECT_EQ(controls, (std::vector<std::string>{"−", "4r", "+", "−", "↔3", "+", "×"}))
                << where;
        }
    }
}

TEST_F(EditorDraw, PencilTogglesTheTargetsWindow) {
    auto open = [&] { return ui_memory<bool>(*rig->ui, kTargetEditorOpenId, false); };
    auto window_shown = [&] {
        const ImGuiWindow* w = ImGui::FindWindowByName("Reference targets###ostrel-target-editor");
        return w && w->Active;
    };
    run();
    EXPECT_FALSE(open());
    EXPECT_FALSE(window_shown());
    click("✎");
    EXPECT_TRUE(open());
    run();
    EXPECT_TRUE(window_shown());
    click("✎");
    EXPECT_FALSE(open());
    run();
    EXPECT_FALSE(window_shown());
}

// The badge shows while the live measurement fails the selected target,
// and only then; while it shows, the editor keeps repainting.
TEST_F(EditorDraw, OverTargetBadgeShowsOnFailOnly) {
    struct Case {
        const char* target;
        float integrated, true_peak;
        bool badge;
    };
    const Case cases[] = {
        {"spotify", -13.5f, -3.0f, true},     // too loud
        {"spotify", -20.0f, 0.5f, true},      // true peak over
        {"spotify", -14.05f, -1.05f, false},  // within the slack
        {"ebu-r128", -30.0f, -3.0f, false},   // too quiet only: warn
        {"cd-master", -kInf, -6.0f, false},   // only the true-peak test, passing
        {"spotify", -kInf, kNaN, false},      // nothing to compare
        {"no-such-target", -5.0f, 3.0f, false},
    };
    const Theme theme = theme_by_name("aurora");
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.target, c.integrated));
        instance.target = {TargetRefKind::BuiltIn, c.target};
        f.snapshot.integrated = c.integrated;
        f.snapshot.true_peak_max = c.true_peak;
        run();
        const LoggedText* badge = text_in(rig->log, "OVER TARGET");
        EXPECT_EQ(badge != nullptr, c.badge);
        if (!badge) continue;
        EXPECT_EQ(badge->color, theme.danger);
        EXPECT_EQ(badge->family, TextFamily::SgBold);
        EXPECT_FLOAT_EQ(badge->size, 9.5f);
        EXPECT_EQ(rig->last.repaint_delay, 0.0);
        // At the right end of the header row, 20 points in from the
        // badge's left edge.
        EXPECT_NEAR(badge->rect.Min.x, 16 + 1068 - 112 + 20, 0.01f);
    }
}

// The pulse dot: alpha 76 at the bottom of the sine, 165 half way up, with
// a period of 1.6 s.
TEST_F(EditorDraw, BadgePulsesWithTheInputTime) {
    instance.target = {TargetRefKind::BuiltIn, "spotify"};
    f.snapshot.integrated = -10.0f;
    const Theme theme = theme_by_name("aurora");
    auto dot_has_alpha = [&](std::uint8_t a) {
        for (const ImDrawVert& v : rig->region_list->VtxBuffer) {
            if (v.col == im_color(at_alpha(theme.danger, a))) return true;
        }
        return false;
    };
    RigFrame frame = central_frame();
    for (const auto& [t, alpha] : {std::pair{1.2, 76}, std::pair{2.8, 76}, std::pair{1.6, 165}}) {
        rig->time = t - frame.dt;  // the last of the two passes runs at t
        run(frame);
        EXPECT_TRUE(dot_has_alpha(static_cast<std::uint8_t>(alpha))) << t;
    }
}

TEST_F(EditorDraw, LogoIsRegisteredOncePerContext) {
    RigFrame frame = central_frame();
    frame.passes = 1;
    run(frame);
    std::uint64_t logo = 0;
    for (const TextureSet& s : rig->last.frame.textures.set) {
        if (s.name != "kelvarin-logo") continue;
        logo = s.id;
        EXPECT_EQ(s.image.width, 318u);
        EXPECT_EQ(s.image.height, 66u);
        EXPECT_EQ(s.filter, TextureFilter::Linear);
    }
    ASSERT_NE(logo, 0u);
    run(frame);
    for (const TextureSet& s : rig->last.frame.textures.set) EXPECT_NE(s.name, "kelvarin-logo");
    // Painted 96.36 x 20 points, centred in its 24-point row, tinted in
    // the theme's text colour.
    bool painted = false;
    const ImDrawList* list = rig->region_list;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (texture_id_of(cmd.TextureId) != logo || cmd.ElemCount == 0) continue;
        painted = true;
        const ImDrawVert& first = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset]];
        EXPECT_EQ(first.col, im_color(theme_by_name("aurora").text));
    }
    EXPECT_TRUE(painted);
}

// Every text of the frame draws with glyphs of its own font, never the
// fallback box, and so do the symbols the grid and the windows use.
TEST_F(EditorDraw, TextsDrawWithRealGlyphs) {
    auto missing = [](const ImFont* font, std::string_view text) {
        std::string out;
        for (const char* s = text.data(); s < text.data() + text.size();) {
            unsigned int c = 0;
            const int n = ImTextCharFromUtf8(&c, s, text.data() + text.size());
            if (n <= 0) break;
            if (c != ' ' && !font->FindGlyphNoFallback(static_cast<ImWchar>(c)))
                out.append(s, static_cast<std::size_t>(n));
            s += n;
        }
        return out;
    };
    instance.target = {TargetRefKind::BuiltIn, "spotify"};
    f.snapshot.integrated = -10.0f;
    run();
    ASSERT_NE(text_in(rig->log, "A−"), nullptr);
    ASSERT_NE(text_in(rig->log, "✎"), nullptr);
    for (const LoggedText& e : rig->log.entries) {
        EXPECT_EQ(missing(text_font(e.family, e.size), e.text), "") << e.text;
    }
    for (TextFamily family : {TextFamily::Proportional, TextFamily::SgBold}) {
        EXPECT_EQ(missing(text_font(family, kBodyTextSize), "✎ ↔ − ✓ × … — ± ≤"), "");
    }
}

}  // namespace
}  // namespace ostrel
