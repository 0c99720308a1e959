// The layout toolbar on headless frames: chips, the grid's columns, the row
// unit, the presets combo and naming a preset, with "layouts.json" in a
// private home directory.
#include "ostrel-ui/layout/layout_toolbar.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/white_space.hpp"
#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/editor_draw.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

using K = PanelKind;

constexpr float kSpacing = 8.0f;  // the toolkit's item spacing

std::vector<const LoggedText*> texts_in(const TextLog& log, std::string_view text) {
    std::vector<const LoggedText*> found;
    for (const LoggedText& e : log.entries) {
        if (e.text == text) found.push_back(&e);
    }
    return found;
}

const LoggedText* text_in(const TextLog& log, std::string_view text) {
    const auto found = texts_in(log, text);
    return found.empty() ? nullptr : found.front();
}

// A layout unlike every built-in one.
LayoutState custom_layout(std::uint8_t columns) {
    LayoutState l;
    l.columns = columns;
    l.order = {K::Meter, K::Scope};
    l.enabled = {{K::Spectrum, false}};
    l.heights = {{K::Meter, 3}};
    l.spans = {{K::Scope, 2}};
    l.row_height = 200;
    return l;
}

class LayoutToolbar : public ::testing::Test {
  protected:
    // Wide enough for the whole toolbar on one line.
    RigFrame frame = [] {
        RigFrame r;
        r.screen = ImVec2(2300, 400);
        r.region_pos = ImVec2(16, 12);
        r.region_size = ImVec2(2260, 360);
        return r;
    }();

    // One frame: a pass for each entry of `events`, at least two.
    void run(std::vector<std::vector<GuiEvent>> events = {}) {
        RigFrame r = frame;
        r.events = std::move(events);
        r.passes = std::max<int>(2, static_cast<int>(r.events.size()));
        panel_rig_run(*rig, r, [&] { layout_toolbar(instance, theme); });
    }

    void click_at(ImVec2 at) {
        run({{EvPointerMoved{at}, EvPointerButton{at, PointerButton::Primary, true, {}}},
             {EvPointerButton{at, PointerButton::Primary, false, {}}}});
    }

    // Clicks the centre of the nth text drawn last frame as `text`.
    void click(std::string_view text, std::size_t nth = 0) {
        run();
        const auto found = texts_in(rig->log, text);
        ASSERT_GT(found.size(), nth) << text;
        click_at(found[nth]->rect.GetCenter());
    }

    void hover(std::string_view text) {
        run();
        const LoggedText* e = text_in(rig->log, text);
        ASSERT_NE(e, nullptr) << text;
        run({{EvPointerMoved{e->rect.GetCenter()}}});
    }

    void press(GuiKey key) { run({{EvKey{key, true, false, {}}}, {EvKey{key, false, false, {}}}}); }

    // "Save…", then the name typed into its field.
    void start_naming(const std::string& name) {
        click("Save…");
        click("preset name");
        if (!name.empty()) run({{EvText{name}}});
    }

    void open_presets() {
        click("layout");
        run();
    }
    // A click beside the toolbar, which closes an open popup.
    void close_popup() { click_at(ImVec2(2000, 300)); }

    bool naming_open() {
        run();
        return text_in(rig->log, "Save…") == nullptr;
    }

    std::string layouts_file() const { return test::read_text(home.config() / "layouts.json"); }

    test::TempHome home;
    std::unique_ptr<PanelRig> rig = panel_rig_new();
    InstanceState instance;
    Theme theme = theme_by_name("aurora");
};

TEST(TrimWhiteSpace, DropsUnicodeWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  My Mix  ", "My Mix"},
        {"\t\n x \r\v\f", "x"},
        {"\u00A0\u3000name\u2003\u202F", "name"},
        {"\u0085\u2028\u2029\u205F\u1680", ""},
        {"a \u00A0 b", "a \u00A0 b"},
        {"   ", ""},
        {"", ""},
        // Ends in the byte 0xA0 without being a no-break space.
        {"voil\u00E0", "voil\u00E0"},
        {"\u00E9t\u00E9 ", "\u00E9t\u00E9"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

// A chip is (bytes of its name) × 5.4 + 22 points wide, 9 more when on: each
// text starts 19 (on) or 11 (off) points into its chip, and the chips follow
// each other at the toolkit's spacing.
TEST_F(LayoutToolbar, ChipWidthsFollowTheirNames) {
    instance.layout.enabled = {{K::Levels, false}, {K::Meter, false}, {K::Overview, false}};
    run();
    struct Case {
        PanelKind kind;
        bool on;
        float width;
    };
    const Case cases[] = {
        {K::Spectrum, true, 74.2f},
        {K::SpectrumBars, true, 101.2f},
        {K::Loudness, true, 74.2f},
        {K::Levels, false, 54.4f},
        {K::Scope, true, 58.0f},
        {K::Meter, false, 49.0f},
        {K::ProcessingAdvisor, true, 128.2f},
    };
    auto left_of = [&](PanelKind k) {
        const LoggedText* e = text_in(rig->log, panel_kind_title(k));
        EXPECT_NE(e, nullptr) << panel_kind_title(k);
        const bool on = !instance.layout.enabled.contains(k);
        return e ? e->rect.Min.x - (on ? 19.0f : 11.0f) : 0.0f;
    };
    for (const Case& c : cases) {
        const auto next = static_cast<PanelKind>(static_cast<int>(c.kind) + 1);
        EXPECT_NEAR(left_of(next) - left_of(c.kind), c.width + kSpacing, 0.01f)
            << panel_kind_title(c.kind);
    }
    // The last chip, Overview (off), is followed by 6 points and "GRID".
    const LoggedText* grid = text_in(rig->log, "GRID");
    ASSERT_NE(grid, nullptr);
    EXPECT_NEAR(grid->rect.Min.x - left_of(K::Overview), 65.2f + kSpacing + 6.0f, 0.01f);
    // All on one line, the texts centred on it.
    for (PanelKind k : kAllPanelKinds) {
        const LoggedText* e = text_in(rig->log, panel_kind_title(k));
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->rect.GetCenter().y, 12 + 10.5f, 0.5f) << e->text;
        EXPECT_EQ(e->size, 10.5f);
        EXPECT_EQ(e->family, TextFamily::Proportional);
    }
}

TEST_F(LayoutToolbar, ChipTextIsDimOnlyWhenOffAndNotHovered) {
    instance.layout.enabled = {{K::Levels, false}, {K::Scope, true}};
    run();
    EXPECT_EQ(text_in(rig->log, "Levels")->color, theme.text_dim);
    EXPECT_EQ(text_in(rig->log, "Scope")->color, theme.text);
    EXPECT_EQ(text_in(rig->log, "Spectrum")->color, theme.text);
    hover("Levels");
    EXPECT_EQ(text_in(rig->log, "Levels")->color, theme.text);
}

TEST_F(LayoutToolbar, ClickingAChipTogglesItsEnabledEntry) {
    run();
    const float goniometer = text_in(rig->log, "Goniometer")->rect.Min.x;
    click("Levels");
    EXPECT_EQ(instance.layout.enabled, (PanelMap<bool>{{K::Levels, false}}));
    // Off from the next frame on: its chip has lost the 9 points of the dot.
    run();
    EXPECT_NEAR(text_in(rig->log, "Goniometer")->rect.Min.x, goniometer - 9.0f, 0.01f);
    click("Levels");
    EXPECT_EQ(instance.layout.enabled, (PanelMap<bool>{{K::Levels, true}}));
    click("Overview");
    EXPECT_EQ(instance.layout.enabled, (PanelMap<bool>{{K::Levels, true}, {K::Overview, false}}));
}

TEST_F(LayoutToolbar, GridCellsShowAndSetTheColumnCount) {
    struct Case {
        std::uint8_t stored;
        int highlighted;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{8, 8}, Case{12, 8}}) {
        instance.layout.columns = c.stored;
        run();
        for (int k = 1; k <= 8; ++k) {
            const LoggedText* e = text_in(rig->log, std::to_string(k));
            ASSERT_NE(e, nullptr) << k;
            EXPECT_EQ(e->color, k == c.highlighted ? theme.text : theme.text_dim)
                << "columns " << int(c.stored) << ", cell " << k;
            EXPECT_EQ(e->family, TextFamily::Monospace);
        }
    }
    click("3");
    EXPECT_EQ(instance.layout.columns, 3);
    click("8");
    EXPECT_EQ(instance.layout.columns, 8);
}

TEST_F(LayoutToolbar, RowUnitStepsByEightWithin64To260) {
    struct Case {
        std::uint16_t stored;
        const char* shown;
        const char* button;
        std::uint16_t after;
    };
    const Case cases[] = {
        {104, "104px", "−", 96},  {104, "104px", "+", 112}, {70, "70px", "−", 64},
        {64, "64px", "−", 64},    {256, "256px", "+", 260}, {260, "260px", "+", 260},
        {300, "260px", "−", 252}, {300, "260px", "+", 260}, {0, "64px", "+", 72},
        {30, "64px", "−", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        instance.layout.row_height = c.stored;
        run();
        const LoggedText* shown = text_in(rig->log, c.shown);
        ASSERT_NE(shown, nullptr) << c.shown;
        EXPECT_EQ(shown->color, theme.text_dim);
        EXPECT_EQ(shown->family, TextFamily::Monospace);
        click(c.button);
        EXPECT_EQ(instance.layout.row_height, c.after) << c.button;
    }
}

// Labels, buttons and the combo of the row share its vertical centre.
TEST_F(LayoutToolbar, ItemsAreCentredOnTheirLineAndWrapInsideTheRegion) {
    run();
    const float middle = text_in(rig->log, "Spectrum")->rect.GetCenter().y;
    for (const char* text : {"GRID", "1", "ROW", "104px", "−", "+", "layout", "Save…"}) {
        const LoggedText* e = text_in(rig->log, text);
        ASSERT_NE(e, nullptr) << text;
        EXPECT_NEAR(e->rect.GetCenter().y, middle, 1.0f) << text;
    }
    frame.region_size.x = 500;
    run();
    EXPECT_GT(text_in(rig->log, "Save…")->rect.Min.y, middle + 40);
    for (const LoggedText& e : rig->log.entries) {
        EXPECT_LE(e.rect.Max.x, 16 + 500 + 0.5f) << e.text;
    }
}

// "GRID" with its eight cells, and "ROW" with its steps, wrap as one group
// or not at all, whatever the width of the region.
TEST_F(LayoutToolbar, GridAndRowSelectorsWrapWhole) {
    const std::vector<std::vector<std::string>> groups = {
        {"GRID", "1", "2", "3", "4", "5", "6", "7", "8"}, {"ROW", "−", "104px", "+"}};
    bool wrapped = false;
    for (float width = 400; width <= 2260; width += 3) {
        frame.region_size.x = width;
        run();
        for (const std::vector<std::string>& group : groups) {
            const LoggedText* first = text_in(rig->log, group[0]);
            ASSERT_NE(first, nullptr) << width;
            for (const std::string& text : group) {
                const LoggedText* e = text_in(rig->log, text);
                ASSERT_NE(e, nullptr) << text << " at " << width;
                ASSERT_NEAR(e->rect.GetCenter().y, first->rect.GetCenter().y, 1.0f)
                    << text << " apart from " << group[0] << " at " << width;
            }
        }
        wrapped = wrapped || text_in(rig->log, "GRID")->rect.Min.y > 30;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(LayoutToolbar, ControlsShowTheirHoverTexts) {
    save_layout_presets({{"Mine", custom_layout(4)}});
    hover("Save…");
    EXPECT_NE(text_in(rig->log, "save the current arrangement as a preset"), nullptr);
    open_presets();
    EXPECT_EQ(text_in(rig->log, "delete preset"), nullptr);
    hover("×");
    EXPECT_NE(text_in(rig->log, "delete preset"), nullptr);
}

// Enter in the field or "✓" saves the trimmed name with a copy of the
// layout, writes "layouts.json" at once and closes the field.
TEST_F(LayoutToolbar, SavingANamedPresetWritesLayoutsJson) {
    for (const bool by_enter : {true, false}) {
        SCOPED_TRACE(by_enter ? "Enter" : "✓");
        test::TempHome private_home;
        rig = panel_rig_new();
        instance.layout = custom_layout(by_enter ? 3 : 5);
        start_naming("  My Mix\u00A0 ");
        run();
        const LoggedText* field = text_in(rig->log, "  My Mix\u00A0 ");
        ASSERT_NE(field, nullptr);
        EXPECT_NE(text_in(rig->log, "✓"), nullptr);
        EXPECT_EQ(text_in(rig->log, "✓")->color, theme.accent);
        EXPECT_EQ(text_in(rig->log, "×")->color, theme.text_dim);
        EXPECT_FALSE(std::filesystem::exists(private_home.config() / "layouts.json"));

        if (by_enter) {
            press(GuiKey::Enter);
        } else {
            click("✓");
        }
        const std::vector<LayoutPreset> saved{{"My Mix", instance.layout}};
        EXPECT_EQ(load_layout_presets(), saved);
        EXPECT_TRUE(test::read_text(private_home.config() / "layouts.json")
                        .starts_with("{\n  \"version\": 1,\n  \"presets\": [\n"));
        EXPECT_FALSE(naming_open());

        // The list lives on in memory: a second preset is added to it.
        start_naming("Second");
        press(GuiKey::Enter);
        ASSERT_EQ(load_layout_presets().size(), 2u);
        EXPECT_EQ(load_layout_presets()[1].name, "Second");
    }
}

// A blank name saves nothing and keeps the field; so does leaving the field
// without Enter, since a click on "×" leaves it too.
TEST_F(LayoutToolbar, BlankNamesAndLeavingTheFieldSaveNothing) {
    for (const char* name : {"", "   ", "\u00A0\u3000\t"}) {
        SCOPED_TRACE(name);
        start_naming(name);
        press(GuiKey::Enter);
        EXPECT_TRUE(naming_open());
        click("✓");
        EXPECT_TRUE(naming_open());
        click("×");
        EXPECT_FALSE(naming_open());
    }
    start_naming("kept");
    click("GRID");
    EXPECT_TRUE(naming_open());
    EXPECT_NE(text_in(rig->log, "kept"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(home.config() / "layouts.json"));
    EXPECT_TRUE(instance.layout == LayoutState{});
}

TEST_F(LayoutToolbar, EscapeOrCrossCancelsNaming) {
    for (const bool by_escape : {true, false}) {
        start_naming("never");
        if (by_escape) {
            press(GuiKey::Escape);
        } else {
            click("×");
        }
        EXPECT_FALSE(naming_open()) << by_escape;
        // The next naming starts from an empty field.
        click("Save…");
        run();
        EXPECT_NE(text_in(rig->log, "preset name"), nullptr);
        press(GuiKey::Escape);
    }
    EXPECT_FALSE(std::filesystem::exists(home.config() / "layouts.json"));
}

// Applying replaces the whole layout and nothing else of the instance.
TEST_F(LayoutToolbar, PresetMenuAppliesBuiltInAndSavedLayouts) {
    const LayoutState mine = custom_layout(2);
    save_layout_presets({{"Mine", mine}});
    instance.theme = "solar";
    instance.layout = custom_layout(6);
    theme = theme_by_name("solar");
    struct Case {
        const char* entry;
        LayoutState after;
    };
    const Case cases[] = {
        {"Compact 1×1", compact_layout()},
        {"Mine", mine},
        {"Default", LayoutState{}},
    };
    for (const Case& c : cases) {
        open_presets();
        click(c.entry);
        EXPECT_TRUE(instance.layout == c.after) << c.entry;
        EXPECT_EQ(instance.theme, "solar");
        // The combo shows "layout" whatever was applied.
        const LoggedText* face = text_in(rig->log, "layout");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->color, theme.text_dim);
    }
    EXPECT_EQ(load_layout_presets(), (std::vector<LayoutPreset>{{"Mine", mine}}));
}

// Each "×" deletes its own row, also among presets of the same name, and
// every deletion is written at once.
TEST_F(LayoutToolbar, CrossDeletesItsPresetAndWritesLayoutsJson) {
    const LayoutPreset a1{"A", custom_layout(1)}, a2{"A", custom_layout(2)},
        b{"B", custom_layout(3)};
    save_layout_presets({a1, a2, b});
    open_presets();
    EXPECT_EQ(texts_in(rig->log, "A").size(), 2u);
    click("×", 1);
    EXPECT_EQ(load_layout_presets(), (std::vector<LayoutPreset>{a1, b}));
    run();
    ASSERT_EQ(texts_in(rig->log, "A").size(), 1u);
    click("A");
    EXPECT_TRUE(instance.layout == a1.layout);

    open_presets();
    click("×", 1);
    EXPECT_EQ(load_layout_presets(), (std::vector<LayoutPreset>{a1}));
    run();
    click("×", 0);
    EXPECT_EQ(layouts_file(), "{\n  \"version\": 1,\n  \"presets\": []\n}");
    run();
    EXPECT_TRUE(texts_in(rig->log, "×").empty());
    EXPECT_NE(text_in(rig->log, "Default"), nullptr);
}

// The list is read once per GUI context: a file changed behind its back is
// seen only by a new context, and a save writes the list the toolbar holds.
TEST_F(LayoutToolbar, PresetsAreReadOncePerGuiContext) {
    save_layout_presets({{"First", custom_layout(1)}});
    open_presets();
    EXPECT_NE(text_in(rig->log, "First"), nullptr);
    save_layout_presets({{"Outside", custom_layout(2)}});
    run();
    EXPECT_NE(text_in(rig->log, "First"), nullptr);
    EXPECT_EQ(text_in(rig->log, "Outside"), nullptr);

    rig = panel_rig_new();
    open_presets();
    EXPECT_NE(text_in(rig->log, "Outside"), nullptr);
    EXPECT_EQ(text_in(rig->log, "First"), nullptr);
}

// An unreadable "layouts.json" lists no presets; the first save keeps the
// old file aside instead of losing it.
TEST_F(LayoutToolbar, UnreadableFileIsKeptAsideByTheFirstSave) {
    const std::string broken = "{\"version\": 1, \"presets\": [{\"name\": \"x\"}]}";
    test::write_text(home.config() / "layouts.json", broken);
    open_presets();
    EXPECT_TRUE(texts_in(rig->log, "×").empty());
    close_popup();
    start_naming("fresh");
    press(GuiKey::Enter);
    ASSERT_EQ(load_layout_presets().size(), 1u);
    EXPECT_EQ(load_layout_presets()[0].name, "fresh");
    EXPECT_EQ(test::read_text(home.config() / "layouts.json.unreadable"), broken);
}

// A failed write changes only the file: the list keeps the change, and the
// next change writes the whole list.
TEST_F(LayoutToolbar, FailedWriteKeepsTheListAndTheNextChangeWritesItWhole) {
    std::filesystem::create_directories(home.root() / ".config");
    test::write_text(home.root() / ".config" / "ostrel", "a file where the directory belongs");
    start_naming("one");
    press(GuiKey::Enter);
    EXPECT_FALSE(naming_open());
    open_presets();
    EXPECT_NE(text_in(rig->log, "one"), nullptr);

    std::filesystem::remove(home.root() / ".config" / "ostrel");
    close_popup();
    start_naming("two");
    press(GuiKey::Enter);
    const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const LayoutPreset& p : load_layout_presets()) n.push_back(p.name);
        return n;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
}

// In the editor the toolbar is the row below the top bar, above the grid.
TEST_F(LayoutToolbar, EditorDrawsItBetweenTopBarAndGrid) {
    frame.screen = ImVec2(1100, 740);
    frame.region_size = ImVec2(1068, 690);
    auto f = panel_fixture_new();
    const std::vector<ReferenceTarget> targets = builtin_targets();
    panel_rig_run(*rig, frame, [&] {
        editor_draw(instance, *f.state, {f.snapshot, *f.history, targets, f.sample_rate, nullptr});
    });
    const auto spectrum = texts_in(rig->log, "Spectrum");
    const LoggedText* chip = nullptr;
    for (const LoggedText* e : spectrum) {
        if (e->size == 10.5f) chip = e;
    }
    ASSERT_NE(chip, nullptr);
    const LoggedText* theme_combo = text_in(rig->log, "aurora");
    ASSERT_NE(theme_combo, nullptr);
    EXPECT_GT(chip->rect.Min.y, theme_combo->rect.Max.y);
    const LoggedText* title = nullptr;
    for (const LoggedText* e : spectrum) {
        if (e->size == 13.0f) title = e;
    }
    ASSERT_NE(title, nullptr);
    const LoggedText* save = text_in(rig->log, "Save…");
    ASSERT_NE(save, nullptr);
    EXPECT_GT(title->rect.Min.y, save->rect.Max.y);
}

}  // namespace
}  // namespace ostrel
