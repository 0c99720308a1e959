// Reference targets and layout presets through the real program's window:
// `ostrel --backend jack` under Xvfb fed a -20 dBFS 1 kHz stereo sine, its
// targets window and layout toolbar used with xdotool clicks and typing at
// the places its text dump gives, and what it keeps read back from
// "targets.json", "layouts.json" and "defaults.json", also after a restart
// with the same home.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-targets/target_store.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/targets/target_form.hpp"
#include "tests/e2e/glyph_ink.hpp"
#include "tests/e2e/grid_on_screen.hpp"
#include "tests/e2e/live_editor_suite.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// The central area's content is inset by 16 points left and right.
constexpr float kCentralInsets = 32;
// Dithered output and antialiased edges: a pixel is a theme colour within
// this much per channel.
constexpr int kColourSlack = 6;
// A click that was taken shows its effect within a frame or two; one that
// shows nothing in this many dumps was lost.
constexpr int kClickEffectDumps = 5;
// Texts on one line of the window lie within this many pixels of its middle.
constexpr float kSameLine = 6;

Pixel pixel_of(Color c) { return {c.r, c.g, c.b}; }
Rgba rgba_of(Color c) { return {c.r, c.g, c.b, c.a}; }

bool near_colour(Pixel p, Color c) { return pixel_distance(p, pixel_of(c)) <= kColourSlack; }

// The first `text` on the line of `beside`, right of it.
const ScreenText* on_line_after(const ScreenTexts& texts, std::string_view text,
                                const ScreenText& beside) {
    for (const ScreenText& t : texts.texts) {
        if (t.text == text && std::abs(t.rect.cy() - beside.rect.cy()) < kSameLine &&
            t.rect.x0 > beside.rect.x1)
            return &t;
    }
    return nullptr;
}

std::vector<std::string> user_ids(const fs::path& targets_json) {
    std::vector<std::string> ids;
    for (const ReferenceTarget& t : target_store_load(targets_json).users) ids.push_back(t.id);
    return ids;
}

std::optional<LayoutPresetFile> saved_presets(const fs::path& layouts_json) {
    if (!fs::exists(layouts_json)) return std::nullopt;
    return settings_from_text<LayoutPresetFile>(test::read_text(layouts_json));
}

ReferenceTarget user_target(std::string id, std::string name, float lufs) {
    ReferenceTarget t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.lufs = lufs;
    t.true_peak_max_dbtp = -1.0f;
    t.source = "user";
    return t;
}

class TargetsE2E : public LiveEditorSuite {
  protected:
    void TearDown() override {
        if (HasFailure())
            editor_->shot(std::string("failed-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        LiveEditorSuite::TearDown();
    }

    // The program ended and started again with the same home.
    void restart() {
        editor_.reset();
        editor_ = std::make_unique<LiveEditor>(*server_, dir_->path(), serial_);
        start();
    }

    fs::path targets_json() const { return editor_->config_dir() / "targets.json"; }
    fs::path layouts_json() const { return editor_->config_dir() / "layouts.json"; }

    // The newest dump once `text` is drawn and has kept its place: a new
    // window or popup is still finding its size and place in its first
    // frames.
    std::optional<ScreenTexts> texts_with(std::string_view text) {
        return editor_->texts_with_settled(std::string(text));
    }

    // The pointer comes to rest on the text before it clicks, until frames
    // have seen it there: a click that arrives with the pointer's jump onto
    // the toolbar is not always taken. xdotool waits in vain for a move to
    // where the pointer already is, so the click is a pixel away from the
    // resting place.
    bool click_at(int x, int y) {
        return pointer_move(x + 1, y) && editor_->dumps_pass() && pointer_click(x, y);
    }

    bool click_on(const ScreenText* t) {
        return t && click_at(int(t->rect.cx()), int(t->rect.cy()));
    }

    // `keys` held down until frames have seen them.
    bool press(const std::string& keys) {
        return key_hold(keys, [&] { return bool(editor_->dumps_pass()); });
    }

    // Replaces the text of the field at (x, y) by `text`. The field takes the
    // keys only once a frame has seen the click, and the typing replaces the
    // selection only once a frame has selected all.
    bool type_into(int x, int y, const std::string& text) {
        return click_at(x, y) && editor_->dumps_pass() && press("ctrl+a") &&
               editor_->dumps_pass() && keyboard_type(text);
    }

    // The dump once the grid of `layout` is laid out for the window's width.
    std::pair<ScreenTexts, GridOnScreen> laid_out_grid(const LayoutState& layout) {
        GridOnScreen grid;
        const auto texts = editor_->texts_when([&](const ScreenTexts& t) {
            grid = grid_on_screen(t, layout, 1600 / t.pixels_per_point - kCentralInsets);
            return grid.mismatch.empty();
        });
        EXPECT_TRUE(texts) << "the grid is not where the packer puts it: " << grid.mismatch;
        return {texts.value_or(ScreenTexts{}), grid};
    }

    // Every card on screen is filled where the packer put it, with the
    // background in the gap to its right. The dump is written while a frame
    // is built, before it is on screen: look again until that frame shows.
    void expect_cards_painted(const GridOnScreen& grid, const std::string& shot_name) {
        const Theme theme = theme_by_name("aurora");
        std::string wrong;
        int probed = 0;
        const auto painted = wait_until("the cards painted where the packer put them", 30s, [&] {
            const auto shot = editor_->shot(shot_name);
            if (!shot) return false;
            wrong.clear();
            probed = 0;
            for (const CardOnScreen& c : grid.cards) {
                if (c.card.y1 > shot->height - 4) continue;
                const int y = int(c.card.cy());
                if (!near_colour(shot->at(int(c.card.x0) + 3, y), theme.bg1) ||
                    !near_colour(shot->at(int(c.card.x1) - 3, y), theme.bg1) ||
                    !near_colour(shot->at(int(c.card.x1) + 5, y), theme.bg0))
                    wrong += std::string(" ") + std::string(panel_kind_title(c.kind));
                ++probed;
            }
            return wrong.empty();
        });
        EXPECT_TRUE(painted) << "not painted:" << wrong;
        EXPECT_GE(probed, 4) << "too few cards on screen to tell the layout";
    }

    // Clicks `text` until a dump for which `done` holds comes, at most three
    // times: now and then a synthetic click is not taken on a busy machine.
    // That dump, or none.
    std::optional<ScreenTexts> click_until(std::string_view text,
                                           const std::function<bool(const ScreenTexts&)>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto now = texts_with(text);
            if (!now || !click_on(now->find(text))) return std::nullopt;
            if (auto after = editor_->texts_within(kClickEffectDumps, done)) return after;
        }
        return std::nullopt;
    }

    std::optional<ScreenTexts> click_until_shown(std::string_view text, std::string_view shown) {
        return click_until(text, [&](const ScreenTexts& t) { return t.find(shown) != nullptr; });
    }

    // Clicks `text` until the grid of `layout` is where the packer puts it.
    std::optional<ScreenTexts> click_until_laid_out(std::string_view text,
                                                    const LayoutState& layout) {
        return click_until(text, [&](const ScreenTexts& t) {
            return grid_on_screen(t, layout, 1600 / t.pixels_per_point - kCentralInsets)
                .mismatch.empty();
        });
    }

    // Opens the targets window with "✎" and the form with "New target…".
    std::optional<ScreenTexts> open_new_target_form() {
        if (!click_until_shown("✎", "New target…")) return std::nullopt;
        if (!click_until_shown("New target…", "empty = peaks only")) return std::nullopt;
        return texts_with("empty = peaks only");
    }

    // Types `text` into the form's field on the row labelled `label`; the
    // fields begin right of the widest label, "True peak".
    bool type_in_form(const ScreenTexts& form, const char* label, const std::string& text) {
        const ScreenText* row = form.find(label);
        const ScreenText* widest = form.find("True peak");
        if (!row || !widest) return false;
        const float field_x = widest->rect.x1 + 20 * form.pixels_per_point;
        return type_into(int(field_x), int(row->rect.cy()), text);
    }

    // The target combo's face: the text on the top bar's line between the
    // theme combo and "✎".
    static const ScreenText* target_combo_face(const ScreenTexts& t) {
        const ScreenText* theme = t.find("aurora");
        const ScreenText* pencil = t.find("✎");
        if (!theme || !pencil) return nullptr;
        for (const ScreenText& s : t.texts) {
            if (std::abs(s.rect.cy() - theme->rect.cy()) < kSameLine &&
                s.rect.x0 > theme->rect.x1 && s.rect.x1 < pencil->rect.x0)
                return &s;
        }
        return nullptr;
    }

    static bool combo_shows(const ScreenTexts& t, std::string_view name) {
        const ScreenText* face = target_combo_face(t);
        return face && face->text == name;
    }
};

TEST_F(TargetsE2E, ANewTargetIsStoredSelectedJudgedAndStillSelectedAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Theme theme = theme_by_name("aurora");
    const auto form = open_new_target_form();
    ASSERT_TRUE(form) << "the form did not open";
    ASSERT_TRUE(type_in_form(*form, "Name", "Quiet Mix"));
    ASSERT_TRUE(type_in_form(*form, "LUFS", "-25"));
    editor().shot("target-form-typed");
    const auto saved =
        click_until("Save", [](const ScreenTexts& t) { return combo_shows(t, "Quiet Mix"); });
    if (!saved) {
        const auto now = editor().texts();
        const ScreenText* face = now ? target_combo_face(*now) : nullptr;
        FAIL() << "the target combo does not show the new target; it shows \""
               << (face ? face->text : std::string("nothing")) << "\", the form "
               << (now && now->find("empty = peaks only") ? "is still open" : "is gone")
               << ", targets.json holds:\n"
               << test::read_text(targets_json());
    }
    EXPECT_FALSE(saved->find("empty = peaks only")) << "the form stayed open";
    const TargetStore store = target_store_load(targets_json());
    ASSERT_FALSE(store.load_error);
    ASSERT_EQ(store.users.size(), 1u) << test::read_text(targets_json());
    const ReferenceTarget& made = store.users.front();
    EXPECT_EQ(made.id, "quiet-mix");
    EXPECT_EQ(made.name, "Quiet Mix");
    EXPECT_EQ(made.lufs, -25.0f);
    EXPECT_EQ(made.true_peak_max_dbtp, -1.0f);
    EXPECT_EQ(made.source, "user");
    const TargetRef chosen{TargetRefKind::User, "quiet-mix"};
    EXPECT_TRUE(wait_until("the new target chosen in defaults.json", 30s, [&] {
        const auto s = instance_state_from_json(editor().defaults_text());
        return s && s->target == chosen;
    })) << editor().defaults_text();

    // The tone's -20 LUFS is over the -25 LUFS ceiling.
    const auto over =
        editor().texts_when([](const ScreenTexts& t) { return t.find("OVER TARGET") != nullptr; });
    ASSERT_TRUE(over) << "no OVER TARGET badge against the new target";
    const ScreenText* badge = over->find("OVER TARGET");
    EXPECT_EQ(badge->color, rgba_of(theme.danger));
    const auto danger_pixels = pixels_in_colour_once_shown(
        [&] { return editor().shot("target-over"); }, badge->rect, pixel_of(theme.danger), 30);
    ASSERT_TRUE(danger_pixels) << "no screenshot";
    EXPECT_GT(*danger_pixels, 30) << "the badge's text is not drawn in the danger colour";

    ASSERT_NO_FATAL_FAILURE(restart());
    const auto again = editor().texts_when(
        [](const ScreenTexts& t) { return combo_shows(t, "Quiet Mix") && t.find("OVER TARGET"); });
    EXPECT_TRUE(again) << "after the restart the new target is not selected and judged";
    editor().shot("target-after-restart");
}

TEST_F(TargetsE2E, ANumberThatIsNotFiniteIsRefusedAndNothingIsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Theme theme = theme_by_name("aurora");
    const auto form = open_new_target_form();
    ASSERT_TRUE(form) << "the form did not open";
    ASSERT_TRUE(type_in_form(*form, "Name", "Odd"));
    ASSERT_TRUE(type_in_form(*form, "LUFS", "nan"));
    const auto refused = click_until_shown("Save", kNumbersMessage);
    ASSERT_TRUE(refused) << "no refusal";
    EXPECT_EQ(refused->find(kNumbersMessage)->color, rgba_of(theme.danger));
    EXPECT_TRUE(refused->find("empty = peaks only")) << "the form closed";
    EXPECT_TRUE(combo_shows(*refused, "Spotify"));
    editor().shot("target-nan-refused");
    // The frame that showed the refusal carried no upsert.
    EXPECT_FALSE(fs::exists(targets_json())) << test::read_text(targets_json());
}

TEST_F(TargetsE2E, DeleteRemovesOnlyItsTargetFromTheFile) {
    {
        TargetStore store = target_store_load(targets_json());
        ASSERT_TRUE(target_store_upsert(store, user_target("keep-me", "Keep Me", -16)));
        ASSERT_TRUE(target_store_upsert(store, user_target("drop-me", "Drop Me", -18)));
    }
    ASSERT_NO_FATAL_FAILURE(start());
    const auto window = click_until_shown("✎", "New target…");
    ASSERT_TRUE(window);
    // The user targets come after the seventeen built-in ones, below the
    // list's height: scroll it to its end, where the last row sits just
    // above "New target…".
    const ScreenText* new_target = window->find("New target…");
    const float list_bottom = new_target->rect.y0;
    ASSERT_TRUE(pointer_wheel(int(new_target->rect.cx()), int(list_bottom - 40), 5, 20));
    const ScreenText* drop = nullptr;
    const ScreenText* remove = nullptr;
    const auto scrolled = editor().texts_when([&](const ScreenTexts& t) {
        drop = nullptr;
        for (const ScreenText* d : t.all("Drop Me"))
            if (d->rect.y1 < list_bottom && d->rect.y0 > list_bottom - 80) drop = d;
        remove = drop ? on_line_after(t, "delete", *drop) : nullptr;
        return remove != nullptr;
    });
    ASSERT_TRUE(scrolled) << "the list did not scroll to its user targets";
    editor().shot("targets-before-delete");
    ASSERT_TRUE(click_on(remove));

    EXPECT_TRUE(wait_until("only keep-me in targets.json", 30s, [&] {
        return user_ids(targets_json()) == std::vector<std::string>{"keep-me"};
    })) << test::read_text(targets_json());
    EXPECT_TRUE(editor().texts_when([](const ScreenTexts& t) {
        return !t.find("Drop Me") && t.find("Keep Me");
    })) << "the deleted row is still listed";
    editor().shot("targets-after-delete");
}

TEST_F(TargetsE2E, ASavedPresetIsWrittenReLaysTheGridAfterCompactAndIsListedAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [first, default_grid] = laid_out_grid(LayoutState{});
    // Six columns and the smallest row unit, kept as a preset: the whole
    // grid then fits in the window again. Each step waits for the one before
    // it to show.
    const Theme theme = theme_by_name("aurora");
    ASSERT_TRUE(first.find("GRID"));
    // The cell is clicked where the newest dump shows it: near the toolbar's
    // right edge the GRID selector may move to the next line as the frames
    // after the first settle their text sizes.
    ASSERT_TRUE(editor().texts_when([&](const ScreenTexts& t) {
        const ScreenText* g = t.find("GRID");
        const ScreenText* cell = g ? on_line_after(t, "6", *g) : nullptr;
        if (cell && cell->color == rgba_of(theme.text)) return true;
        if (cell) click_on(cell);
        return false;
    })) << "the column count is not 6";
    for (int rh = 96; rh >= 64; rh -= 8) {
        const auto now = editor().texts();
        const ScreenText* row_label = now ? now->find("ROW") : nullptr;
        ASSERT_TRUE(row_label);
        ASSERT_TRUE(click_on(on_line_after(*now, "−", *row_label)));
        ASSERT_TRUE(texts_with(std::to_string(rh) + "px")) << "no step to " << rh << "px";
    }
    LayoutState six;
    six.columns = 6;
    six.row_height = 64;
    const auto [arranged, six_grid] = laid_out_grid(six);
    ASSERT_TRUE(click_until_shown("Save…", "preset name"));
    const auto naming = texts_with("preset name");
    ASSERT_TRUE(naming) << "no name field";
    ASSERT_TRUE(type_into(int(naming->find("preset name")->rect.cx()),
                          int(naming->find("preset name")->rect.cy()), "Six across"));
    ASSERT_TRUE(press("Return"));
    std::optional<LayoutPresetFile> file;
    EXPECT_TRUE(wait_until("a preset in layouts.json", 30s, [&] {
        file = saved_presets(layouts_json());
        return file && !file->presets.empty();
    })) << test::read_text(layouts_json());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->presets.size(), 1u);
    EXPECT_EQ(file->presets.front().name, "Six across");
    EXPECT_EQ(file->presets.front().layout, six);
    EXPECT_TRUE(texts_with("Save…")) << "the name field stayed open";
    editor().shot("preset-saved");

    ASSERT_TRUE(click_until_shown("layout", "Compact 1×1")) << "the presets menu did not open";
    ASSERT_TRUE(click_until_laid_out("Compact 1×1", compact_layout()));
    const auto [compact_texts, compact] = laid_out_grid(compact_layout());
    ASSERT_NO_FATAL_FAILURE(expect_cards_painted(compact, "preset-compact"));

    ASSERT_TRUE(click_until_shown("layout", "Six across")) << "the saved preset is not listed";
    ASSERT_TRUE(click_until_laid_out("Six across", six));
    const auto [applied_texts, applied] = laid_out_grid(six);
    ASSERT_NO_FATAL_FAILURE(expect_cards_painted(applied, "preset-six-across"));

    ASSERT_NO_FATAL_FAILURE(restart());
    laid_out_grid(six);
    EXPECT_TRUE(click_until_shown("layout", "Six across"))
        << "the preset is not listed after the restart";
    editor().shot("preset-after-restart");
}

}  // namespace
}  // namespace ostrel::e2e
