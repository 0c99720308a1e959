// The Reference targets window on headless editor frames: the list, the
// row buttons, the form with its starting values, hints and messages, and
// the actions and target choice a Save leaves in the frame's output.
#include "ostrel-ui/targets/targets_window.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/editor_draw.hpp"
#include "ostrel-ui/look/one_line_name.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/look/window_style.hpp"
#include "ostrel-ui/testing/drawn_glyphs.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

// The toolkit keys a window by the text after "###", so this full string finds the window the code
// under test opens whatever title shows before it.
constexpr const char* kWindowName = "Reference targets###ostrel-target-editor";
// Every theme the chrome test walks; each name is set as the instance's theme and looked up with
// theme_by_name.
constexpr const char* kThemeNames[] = {"aurora", "graphite", "midnight", "solar",
                                       "slate",  "ember",    "mono"};

// The editor region sits inside the 1100 x 740 screen with 16 points free on the right (16 + 1068
// = 1084) and 38 below (12 + 690 = 702).
RigFrame central_frame() {
    RigFrame frame;
    frame.screen = ImVec2(1100, 740);
    frame.region_pos = ImVec2(16, 12);
    frame.region_size = ImVec2(1068, 690);
    return frame;
}

// One copy of the built-ins is made on the first call and searched by id; callers here pass only
// ids present among them.
const ReferenceTarget& builtin(std::string_view id) {
    static const std::vector<ReferenceTarget> kBuiltins = builtin_targets();
    return *std::find_if(kBuiltins.begin(), kBuiltins.end(),
                         [&](const ReferenceTarget& t) { return t.id == id; });
}

// A user target at -16 LUFS and -1.5 dBTP, which its list row shows as "-16 / -1.5"; several tests
// find a row by that label.
ReferenceTarget user_target(std::string id, std::string name) {
    ReferenceTarget t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.lufs = -16.0f;
    t.true_peak_max_dbtp = -1.5f;
    t.source = "user";
    return t;
}

// Null for any change that is not an Upsert, which apply_actions takes to be a Delete.
const ReferenceTarget* upserted(const TargetAction& a) {
    const auto* u = std::get_if<TargetAction::Upsert>(&a.change);
    return u ? &u->target : nullptr;
}

// Each test starts with the open flag set, three built-ins as the list, a default instance and the
// aurora theme the window is checked against.
class TargetsWindow : public ::testing::Test {
  protected:
    // The flag is set before any frame, so the first run already draws the window.
    void SetUp() override { ui_memory<bool>(*rig->ui, kTargetEditorOpenId, false) = true; }

    // One editor frame; the actions of all its passes are kept.
    void run(RigFrame frame = central_frame()) {
        // Only the latest frame's actions are kept, so a test's counts never include earlier
        // clicks.
        actions.clear();
        panel_rig_run(*rig, frame, [&] {
            // The input is built from the current targets vector on every pass, so changes made by
            // apply_actions show on the next run.
            const PanelInput input{f.snapshot, *f.history, targets, f.sample_rate, nullptr};
            // The whole editor is drawn, not the window alone, so the top bar and its "✎" toggle
            // are on screen too.
            PanelOutput out = editor_draw(instance, *f.state, input);
            actions.insert(actions.end(), out.actions.begin(), out.actions.end());
        });
    }

    // What the frame update does with the actions, as the store would.
    void apply_actions() {
        // An Upsert replaces the target with the same id in place, keeping list order, or appends
        // it; a Delete erases every target with that id, so a second Delete of the same id finds
        // nothing and changes nothing.
        for (const TargetAction& a : actions) {
            if (const ReferenceTarget* t = upserted(a)) {
                auto it = std::find_if(targets.begin(), targets.end(),
                                       [&](const ReferenceTarget& r) { return r.id == t->id; });
                if (it != targets.end()) {
                    *it = *t;
                } else {
                    targets.push_back(*t);
                }
            } else {
                const std::string& id = std::get<TargetAction::Delete>(a.change).id;
                std::erase_if(targets, [&](const ReferenceTarget& r) { return r.id == id; });
            }
        }
    }

    // Searches the whole frame's log with no check of position, so tooltips and rows below the
    // list's visible part are found.
    const LoggedText* find_anywhere(std::string_view text) const {
        for (const LoggedText& e : rig->log.entries) {
            if (e.text == text) return &e;
        }
        return nullptr;
    }

    // The entry `text` inside the targets window, or anywhere in the frame
    // while the window is closed.
    const LoggedText* find(std::string_view text) const {
        // The window's rectangle filters entries only while the window is active; when closed, the
        // whole frame is searched, which is how the top bar's "✎" is found.
        const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
        const bool in_window = w && w->Active;
        for (const LoggedText& e : rig->log.entries) {
            if (e.text == text && (!in_window || w->Rect().Contains(e.rect))) return &e;
        }
        return nullptr;
    }

    // The entry `text` on the row whose name is `row` (same line).
    const LoggedText* in_row(std::string_view row, std::string_view text) const {
        // Same line means the two centres are less than 5 points apart vertically, with the text
        // also inside the window.
        const LoggedText* name = find(row);
        if (!name) return nullptr;
        const ImRect window = ImGui::FindWindowByName(kWindowName)->Rect();
        for (const LoggedText& e : rig->log.entries) {
            if (e.text == text && window.Contains(e.rect) &&
                std::abs(e.rect.GetCenter().y - name->rect.GetCenter().y) < 5) {
                return &e;
            }
        }
        return nullptr;
    }

    // Two passes: the first moves the pointer and presses, the second releases, so the toolkit
    // sees a full click on the item under `at`.
    void click_at(ImVec2 at) {
        RigFrame frame = central_frame();
        frame.events = {{EvPointerMoved{at}, EvPointerButton{at, PointerButton::Primary, true, {}}},
                        {EvPointerButton{at, PointerButton::Primary, false, {}}}};
        run(frame);
    }

    // A frame that clicks the text drawn last frame as `text` (on the row
    // named `row` when one is given).
    void click(std::string_view text, std::string_view row = {}) {
        // A frame is run first so the log holds current positions; clicking uses where the text
        // was drawn in that frame.
        run();
        const LoggedText* e = row.empty() ? find(text) : in_row(row, text);
        // On failure the assertion returns from this helper only, and no click is made.
        ASSERT_NE(e, nullptr) << text << " in " << row;
        click_at(e->rect.GetCenter());
    }

    // Clicks into the form's field on the row labelled `label`, deletes
    // `erase` characters before the end and types `text`.
    void type_into(std::string_view label, int erase, const std::string& text) {
        run();
        const LoggedText* row = find(label);
        const LoggedText* widest = find("True peak");
        ASSERT_NE(row, nullptr) << label;
        ASSERT_NE(widest, nullptr);
        // The field column starts 8 points right of the widest label, "True peak"; 20 more lands
        // inside the field, on the labelled row's centre.
        const ImVec2 at(widest->rect.Max.x + 8 + 20, row->rect.GetCenter().y);
        click_at(at);
        RigFrame frame = central_frame();
        // Rebuilt from scratch: one event group per pass, each key press and release followed by
        // an empty pass to let the field settle.
        frame.passes = 0;
        frame.events.clear();
        // End moves the cursor to the text's end, so the backspaces erase from there.
        for (GuiKey key : {GuiKey::End}) {
            frame.events.push_back({EvKey{key, true, false, {}}, EvKey{key, false, false, {}}});
            frame.events.push_back({});
        }
        for (int i = 0; i < erase; ++i) {
            frame.events.push_back({EvKey{GuiKey::Backspace, true, false, {}},
                                    EvKey{GuiKey::Backspace, false, false, {}}});
            frame.events.push_back({});
        }
        // The typed text goes in as one text event, after the erasing.
        frame.events.push_back({EvText{text}});
        frame.events.push_back({});
        // One pass per group, so erasing 3 gives 2 (End and its blank) + 6 (three Backspaces with
        // blanks) + 2 (text and blank) = 10 passes.
        frame.passes = static_cast<int>(frame.events.size());
        run(frame);
    }

    // The draft lives in GUI memory under the draft id; tests read and change it between frames,
    // as the window would find it.
    std::optional<TargetDraft>& draft() {
        return ui_memory<std::optional<TargetDraft>>(*rig->ui, kTargetEditorDraftId);
    }

    // Active holds only for a window begun in the latest frame, so this is false once the window
    // is closed.
    bool window_shown() const {
        const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
        return w && w->Active;
    }

    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    InstanceState instance;
    // Two built-ins, then a third: the list rows each test expects first.
    std::vector<ReferenceTarget> targets = {builtin("spotify"), builtin("cd-master"),
                                            builtin("ebu-r128")};
    std::vector<TargetAction> actions;
    const Theme theme = theme_by_name("aurora");
};

// Three built-ins, a full user target and one with neither value, covering both row kinds and the
// "—" for absent values.
TEST_F(TargetsWindow, ListsEveryTargetWithItsValuesAndButtons) {
    ReferenceTarget peaks_only = user_target("bare", "Bare");
    peaks_only.lufs.reset();
    peaks_only.true_peak_max_dbtp.reset();
    targets.push_back(user_target("mine", "Mine"));
    targets.push_back(peaks_only);
    run();
    struct Row {
        const char* name;
        const char* values;
        bool builtin;
    };
    const Row rows[] = {
        {"Spotify", "-14 / -1.0", true},
        {"CD master (peak guard)", "— / -0.3", true},
        {"EBU R 128 (broadcast)", "-23 / -1.0", true},
        {"Mine", "-16 / -1.5", false},
        {"Bare", "— / —", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LoggedText* name = find(r.name);
        ASSERT_NE(name, nullptr);
        // Built-in names are dimmed, user names in the normal text colour.
        EXPECT_EQ(name->color, r.builtin ? theme.text_dim : theme.text);
        EXPECT_FLOAT_EQ(name->size, kBodyTextSize);
        const LoggedText* values = in_row(r.name, r.values);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->color, theme.text_faint);
        EXPECT_FLOAT_EQ(values->size, kSmallTextSize);
        // Only built-ins offer copy; only user rows offer edit and delete.
        EXPECT_EQ(in_row(r.name, "copy") != nullptr, r.builtin);
        const LoggedText* edit = in_row(r.name, "edit");
        const LoggedText* del = in_row(r.name, "delete");
        ASSERT_EQ(edit != nullptr, !r.builtin);
        ASSERT_EQ(del != nullptr, !r.builtin);
        if (!edit) continue;
        // Right to left: delete at the far right, edit before it.
        EXPECT_LT(edit->rect.Max.x, del->rect.Min.x);
        // Delete also sits right of the values.
        EXPECT_GT(del->rect.Min.x, values->rect.Max.x);
    }
    EXPECT_NE(find("New target…"), nullptr);
    // The form and its Save appear only while a draft exists.
    EXPECT_EQ(find("Save"), nullptr);  // no draft, no form
}

// The full built-in list is long enough that the list must scroll.
TEST_F(TargetsWindow, WindowIs340WideWithAListAtMost260Tall) {
    targets = builtin_targets();
    run();
    const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->Size.x, 340.0f);
    ImGuiWindow* list = nullptr;
    // Child windows are listed in creation order; the last is the list.
    for (ImGuiWindow* child : w->DC.ChildWindows) list = child;
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->Size.y, 260.0f);
    // The rows below the fold are there, to scroll to.
    EXPECT_NE(find_anywhere("Raw default (−12 / −1)"), nullptr);
    EXPECT_GT(list->ScrollMax.y, 0.0f);
}

// Among the 25 000 targets a user may keep, only the rows in view are laid
// out, and the list still scrolls over all of them at their own height: a
// row scrolled to is drawn where the scroll puts it, with its buttons.
TEST_F(TargetsWindow, OnlyTheRowsInViewAreLaidOut) {
    // The built-ins followed by 25 000 user rows named "User 00000" onward.
    targets = builtin_targets();
    const std::size_t builtins = targets.size();
    for (int i = 0; i < 25000; ++i) {
        targets.push_back(user_target(fmt::format("u{}", i), fmt::format("User {:05}", i)));
    }
    run();
    ImGuiWindow* list = ImGui::FindWindowByName(kWindowName)->DC.ChildWindows.back();
    // A row's pitch is a frame height plus item spacing; the content ends without spacing after
    // the last row, so the scroll range is n·row − spacing − the visible height.
    const float row = ImGui::GetFrameHeightWithSpacing();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(list->ScrollMax.y,
                    row * static_cast<float>(targets.size()) - spacing - list->Size.y);
    const auto user_rows_laid_out = [&] {
        return std::count_if(rig->log.entries.begin(), rig->log.entries.end(),
                             [](const LoggedText& e) { return e.text.starts_with("User "); });
    };
    // Rows that fit in the list, plus one for a row cut at an edge; the check allows two beyond
    // that.
    const auto in_view = static_cast<std::ptrdiff_t>(list->Size.y / row) + 1;
    EXPECT_LE(user_rows_laid_out(), in_view + 2);
    // Unscrolled, the first built-in is shown.
    EXPECT_NE(find(targets[0].name), nullptr);

    // The row to scroll to the list's top; the end cannot come up so far,
    // and shows the last row at the list's bottom edge instead.
    for (const std::size_t to : {builtins + 12345, targets.size() - 1}) {
        const ReferenceTarget& shown = targets[to];
        SCOPED_TRACE(shown.name);
        // Scrolling to index × row puts that row at the top; for the last row the toolkit clamps
        // to the scroll range, leaving it at the bottom edge.
        ImGui::SetScrollY(list, row * static_cast<float>(to));
        run();
        // The list is looked up again after the frame.
        list = ImGui::FindWindowByName(kWindowName)->DC.ChildWindows.back();
        EXPECT_LE(user_rows_laid_out(), in_view + 2);
        const LoggedText* name = find(shown.name);
        ASSERT_NE(name, nullptr);
        // A row's name is centred in a frame-height row, so its centre sits half a frame height
        // inside the edge.
        const float half = ImGui::GetFrameHeight() / 2;
        const float centre =
            to == targets.size() - 1 ? list->InnerRect.Max.y - half : list->InnerRect.Min.y + half;
        EXPECT_NEAR(name->rect.GetCenter().y, centre, 1.0f);
        // A delete on the scrolled-to row yields exactly one Delete with that row's id, so its
        // buttons work where it is drawn.
        click("delete", shown.name);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(std::get<TargetAction::Delete>(actions[0].change).id, shown.id);
    }
}

// The window's fill, title bar (with and without the focus) and border are
// the theme's colours in every theme, not the toolkit's stock ones, and its
// content keeps clear of its edges: a strip inside each edge shows only the
// fill, but for the separators, which span the window.
TEST_F(TargetsWindow, ChromeIsInTheThemesColoursAndTheContentKeepsAMargin) {
    // With the renderer running, rig->pixels holds the frame as RGBA bytes, row by row.
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    targets = builtin_targets();  // a list that scrolls
    targets.push_back(user_target("mine", "Mine"));
    // A draft puts the form's Save and Cancel at the window's bottom, near the margin checked.
    draft() = new_target_draft();  // "Save" and "Cancel" at the bottom
    const int screen_w = static_cast<int>(central_frame().screen.x);
    const auto pixel = [&](int x, int y) {
        // Four bytes per pixel, row-major: (3, 2) on the 1100-wide screen is byte (2·1100 + 3)·4 =
        // 8812.
        const std::size_t i = (static_cast<std::size_t>(y) * screen_w + x) * 4;
        return color_opaque(rig->pixels[i], rig->pixels[i + 1], rig->pixels[i + 2]);
    };
    for (const char* name : kThemeNames) {
        SCOPED_TRACE(name);
        instance.theme = name;
        const Theme t = theme_by_name(name);
        // Every chrome pixel checked must equal one of these colours exactly.
        const Color palette[] = {t.bg0,  t.bg1,      t.bg2,        t.border,
                                 t.text, t.text_dim, t.text_faint, t.accent};
        const auto in_palette = [&](Color c) {
            return std::find(std::begin(palette), std::end(palette), c) != std::end(palette);
        };
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(focused ? "focused" : "not focused");
            // Clearing focus makes the title bar use its unfocused colour.
            if (!focused) ImGui::FocusWindow(nullptr);  // as a click on the panels does
            run();
            const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
            ASSERT_NE(w, nullptr);
            const int x0 = static_cast<int>(w->Pos.x), y0 = static_cast<int>(w->Pos.y);
            const int y1 = static_cast<int>(w->Pos.y + w->Size.y) - 1;
            const int title_y1 = static_cast<int>(w->TitleBarRect().Max.y);
            // Sampled 3 pixels inside the left edge and 3 below the title bar.
            const Color fill = pixel(x0 + 3, title_y1 + 3);
            EXPECT_TRUE(in_palette(fill)) << im_color(fill);
            // The right border is the column after the fill's last, which the
            // renderer puts a pixel left of the window's right edge.
            int x1 = static_cast<int>(w->Pos.x + w->Size.x) - 1;
            while (x1 > x0 && pixel(x1 - 1, title_y1 + 3) != fill) --x1;

            // Above the title's text, across the bar.
            const Color title = pixel(x0 + 2, y0 + 2);
            // Filled and title colours must differ, so the bar is told apart from the body.
            EXPECT_TRUE(in_palette(title)) << im_color(title);
            EXPECT_NE(fill, title);
            // Each pixel across the bar, 2 below its top, is the title colour, so no stock colour
            // or gradient shows; the walk stops before the right border's corner.
            for (int x = x0 + 2; x < x1 - 1; ++x) ASSERT_EQ(pixel(x, y0 + 2), title) << x;

            // The border is sampled on the left edge, halfway down the body.
            const Color border = pixel(x0, (title_y1 + y1) / 2);
            EXPECT_TRUE(in_palette(border)) << im_color(border);
            // Top left and right below the bar, the right side halfway down and the bottom's
            // middle.
            for (const auto& [x, y] :
                 {std::pair{x0, title_y1 + 4}, std::pair{x1, title_y1 + 4},
                  std::pair{x1, (title_y1 + y1) / 2}, std::pair{(x0 + x1) / 2, y1}}) {
                EXPECT_EQ(pixel(x, y), border) << x << ", " << y;
            }

            // 5 pixels inside the border, clear of the resize grip's corner.
            constexpr int kMargin = 5, kGrip = 20;
            // A row that is one colour other than the fill from margin to margin is a separator
            // and is excused.
            const auto separator_row = [&](int y) {
                const Color line = pixel(x0 + kMargin, y);
                for (int x = x0 + kMargin; x <= x1 - kMargin; ++x) {
                    if (pixel(x, y) != line) return false;
                }
                return line != fill;
            };
            std::string stray;
            // Stray points are given relative to the window's top-left corner.
            const auto expect_fill = [&](int x, int y) {
                if (pixel(x, y) != fill && !separator_row(y)) {
                    stray += fmt::format(" ({}, {})", x - x0, y - y0);
                }
            };
            // Left and right strips, kMargin wide, stopping kGrip above the bottom edge.
            for (int y = title_y1 + 1; y < y1 - kGrip; ++y) {
                for (int d = 1; d <= kMargin; ++d) {
                    expect_fill(x0 + d, y);
                    expect_fill(x1 - d, y);
                }
            }
            // Top and bottom strips, stopping kGrip short of the right edge.
            for (int x = x0 + 1; x < x1 - kGrip; ++x) {
                for (int d = 1; d <= kMargin; ++d) {
                    expect_fill(x, title_y1 + d);
                    expect_fill(x, y1 - d);
                }
            }
            // Only the first 200 characters are shown, to keep a failure readable.
            EXPECT_EQ(stray.substr(0, 200), "") << "content at these points of the margin";
        }
    }
}

// Before hovering the explanation is nowhere; a move-only frame over copy brings it up without
// clicking.
TEST_F(TargetsWindow, HoverOnCopyExplainsIt) {
    run();
    EXPECT_EQ(find_anywhere("duplicate as an editable user target"), nullptr);
    const LoggedText* copy = in_row("Spotify", "copy");
    ASSERT_NE(copy, nullptr);
    RigFrame frame = central_frame();
    frame.events = {{EvPointerMoved{copy->rect.GetCenter()}}};
    run(frame);
    EXPECT_NE(find_anywhere("duplicate as an editable user target"), nullptr);
}

// A fresh draft from "New target…" shows every label, both mode choices and both buttons.
TEST_F(TargetsWindow, FormShowsItsRowsHintsAndModes) {
    click("New target…");
    ASSERT_TRUE(draft());
    run();
    for (const char* label : {"Name", "LUFS", "Mode", "True peak", "Notes", "Ceiling",
                              "Center ± LU", "Save", "Cancel"}) {
        EXPECT_NE(find(label), nullptr) << label;
    }
    // The toolkit's weak text, in the window's theme.
    for (const char* hint : {"empty = peaks only", "dBTP max, empty = none"}) {
        const LoggedText* e = find(hint);
        ASSERT_NE(e, nullptr) << hint;
        EXPECT_FLOAT_EQ(e->size, kSmallTextSize);
        // Hints use the weak text colour from the window's colours, not the theme's own text
        // colours.
        EXPECT_EQ(e->color, window_colors(theme).text_weak) << hint;
    }
    // The field column starts 8 points right of the widest label.
    const LoggedText* mode = find("Ceiling");
    EXPECT_GE(mode->rect.Min.x, find("True peak")->rect.Max.x + 8);
    // True peak sits two rows below LUFS, each row a frame height plus 4 points.
    EXPECT_NEAR(find("LUFS")->rect.GetCenter().y + 2 * ImGui::GetFrameHeight() + 2 * 4,
                find("True peak")->rect.GetCenter().y, 1.0f);
}

// A copy has no id yet, the name with " (copy)" and the values as text: "-14" and "-1".
TEST_F(TargetsWindow, CopyingSpotifyTwiceMakesTwoIdsAndSelectsThem) {
    click("copy", "Spotify");
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->id, "");
    EXPECT_EQ(draft()->name, "Spotify (copy)");
    EXPECT_EQ(draft()->lufs, "-14");
    EXPECT_EQ(draft()->true_peak, "-1");

    for (const char* id : {"spotify-copy", "spotify-copy-2"}) {
        SCOPED_TRACE(id);
        // Save clears the draft, so the second round copies again.
        if (!draft()) click("copy", "Spotify");
        click("Save");
        ASSERT_EQ(actions.size(), 1u);
        const ReferenceTarget* t = upserted(actions[0]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id, id);
        EXPECT_EQ(t->name, "Spotify (copy)");
        EXPECT_EQ(t->lufs, -14.0f);
        EXPECT_EQ(t->true_peak_max_dbtp, -1.0f);
        EXPECT_EQ(t->source, "user");
        EXPECT_EQ(t->retrieved, "");
        EXPECT_FALSE(t->builtin);
        EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::User, id}));
        EXPECT_FALSE(draft());
        // Applying the first Save makes "spotify-copy" taken, so the second Save gets "-2".
        apply_actions();
        run();
        EXPECT_EQ(find("Save"), nullptr);
        // Saving closes the form but keeps the window.
        EXPECT_TRUE(window_shown());
    }
}

// "Spotify" slugs to the built-in's id, already taken, so the saved target gets "spotify-2".
TEST_F(TargetsWindow, NewTargetTypedInTheFormIsSaved) {
    click("New target…");
    type_into("Name", 0, "Spotify");
    EXPECT_EQ(draft()->name, "Spotify");
    type_into("LUFS", 3, "+1");
    EXPECT_EQ(draft()->lufs, "+1");
    // Choosing the centre mode starts its tolerance at 1 LU.
    click("Center ± LU");
    EXPECT_EQ(draft()->mode, LoudnessModeKind::Center);
    EXPECT_FLOAT_EQ(draft()->tolerance_lu, 1.0f);
    click("Save");
    ASSERT_EQ(actions.size(), 1u);
    const ReferenceTarget* t = upserted(actions[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, "spotify-2");
    EXPECT_EQ(t->lufs, 1.0f);
    // The true peak was never typed into; the new draft's value is saved as -1.
    EXPECT_EQ(t->true_peak_max_dbtp, -1.0f);
    EXPECT_EQ(t->mode, LoudnessMode::center(1.0f));
    EXPECT_EQ(instance.target, (TargetRef{TargetRefKind::User, "spotify-2"}));
}

// "nan" parses as a float but is refused, so nothing is saved and the draft stays.
TEST_F(TargetsWindow, NanTypedIsRefusedWithTheNumbersMessage) {
    click("New target…");
    type_into("Name", 0, "Loud");
    type_into("True peak", 2, "nan");
    EXPECT_EQ(draft()->true_peak, "nan");
    click("Save");
    EXPECT_TRUE(actions.empty());
    ASSERT_TRUE(draft());
    run();
    const LoggedText* message = find("LUFS / true peak must be numbers (or empty)");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->color, theme.danger);
    EXPECT_FLOAT_EQ(message->size, kSmallTextSize);
    // A refused Save leaves the instance's target choice as it was.
    EXPECT_EQ(instance.target, InstanceState{}.target);

    // A later failure replaces the message; the first failing check wins.
    draft()->true_peak = "-1";
    // With true peak valid again, a name of only a space fails, and its message replaces the
    // numbers message.
    draft()->name = " ";
    click("Save");
    run();
    EXPECT_EQ(find("LUFS / true peak must be numbers (or empty)"), nullptr);
    EXPECT_NE(find("name must not be empty"), nullptr);
}

// The draft keeps the id "mine"; Save builds the target from the form alone, so the loudness
// range, short-term max, source and retrieved fields all drop back to user_target's values.
TEST_F(TargetsWindow, EditKeepsTheIdAndDropsWhatTheFormDoesNotCarry) {
    ReferenceTarget mine = user_target("mine", "Mine");
    mine.lra_range_lu = {{4.0f, 9.0f}};
    mine.short_term_max_lufs = -8.0f;
    mine.source = "hand-written";
    mine.retrieved = "2026-07";
    targets.push_back(mine);
    click("edit", "Mine");
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->id, "mine");
    EXPECT_EQ(draft()->lufs, "-16");
    EXPECT_EQ(draft()->true_peak, "-1.5");
    draft()->name = "Renamed";
    click("Save");
    ASSERT_EQ(actions.size(), 1u);
    ReferenceTarget want = user_target("mine", "Renamed");
    EXPECT_EQ(*upserted(actions[0]), want);
}

// Each click yields one Delete, even for a target whose first Delete has not been applied.
TEST_F(TargetsWindow, DeleteAddsOneActionPerClick) {
    targets.push_back(user_target("mine", "Mine"));
    for (int i = 0; i < 2; ++i) {
        click("delete", "Mine");
        ASSERT_EQ(actions.size(), 1u);
        const auto* d = std::get_if<TargetAction::Delete>(&actions[0].change);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->id, "mine");
    }
    apply_actions();
    run();
    // Both Deletes applied, the row is gone.
    EXPECT_EQ(find("Mine"), nullptr);
}

// Cancel drops the draft without any action, and the window stays open.
TEST_F(TargetsWindow, CancelClosesTheFormAndKeepsTheWindow) {
    click("New target…");
    ASSERT_TRUE(draft());
    click("Cancel");
    EXPECT_FALSE(draft());
    EXPECT_TRUE(actions.empty());
    run();
    EXPECT_TRUE(window_shown());
    EXPECT_EQ(find("Save"), nullptr);
}

// A partly typed name, then the window is closed by its title bar's close control.
TEST_F(TargetsWindow, DraftSurvivesClosingTheWindow) {
    click("New target…");
    type_into("Name", 0, "Half done");
    // The close control in the title bar.
    const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
    ASSERT_NE(w, nullptr);
    const ImRect title = w->TitleBarRect();
    const float button = ImGui::GetFontSize();
    // The close control sits at the title bar's right end: frame padding in, then half a
    // font-size-wide button.
    click_at(
        ImVec2(title.Max.x - ImGui::GetStyle().FramePadding.x - button / 2, title.GetCenter().y));
    // Closing only clears the open flag; the draft in GUI memory is kept.
    EXPECT_FALSE(ui_memory<bool>(*rig->ui, kTargetEditorOpenId, false));
    run();
    EXPECT_FALSE(window_shown());
    ASSERT_TRUE(draft());
    EXPECT_EQ(draft()->name, "Half done");

    // The top bar's "✎" reopens the window with the same draft in the form.
    click("✎");
    run();
    EXPECT_TRUE(window_shown());
    EXPECT_NE(find("Save"), nullptr);
    click("Save");
    ASSERT_EQ(actions.size(), 1u);
    // "Half done" slugs to "half-done".
    EXPECT_EQ(upserted(actions[0])->id, "half-done");
}

// However long a name, its row's buttons stay inside the list: the name is
// cut to the room they leave, and the whole of it shows on hover.
TEST_F(TargetsWindow, LongNamesAreCutAndTheButtonsStayInReach) {
    // Words repeated until at least 10 000 characters.
    std::string words;
    while (words.size() < 10000) words += "Loudness target ";
    const std::pair<const char*, std::string> cases[] = {
        {"10 000 wide letters", std::string(10000, 'W')},
        {"10 000 characters of words", words},
        {"wide but under the menu's cut", std::string(30, 'W')},
    };
    for (const auto& [label, name] : cases) {
        SCOPED_TRACE(label);
        targets = {builtin("spotify"), user_target("long", name), user_target("next", "Next")};
        run();
        const ImGuiWindow* w = ImGui::FindWindowByName(kWindowName);
        ASSERT_NE(w, nullptr);
        const ImGuiWindow* list = w->DC.ChildWindows.back();
        const auto cut = std::find_if(
            rig->log.entries.begin(), rig->log.entries.end(), [&](const LoggedText& e) {
                // A cut name ends in "…", which is 3 bytes in UTF-8, hence the `- 3` below.
                return e.text.ends_with("…") && list->Rect().Overlaps(e.rect);
            });
        ASSERT_NE(cut, rig->log.entries.end());
        EXPECT_TRUE(name.starts_with(cut->text.substr(0, cut->text.size() - 3)));
        // Under 1.5 text heights means the cut name stays on one line.
        EXPECT_LT(cut->rect.GetHeight(), 1.5f * kBodyTextSize);
        const LoggedText* values = in_row(cut->text, "-16 / -1.5");
        const LoggedText* edit = in_row(cut->text, "edit");
        const LoggedText* del = in_row(cut->text, "delete");
        ASSERT_NE(values, nullptr);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(del, nullptr);
        EXPECT_LT(cut->rect.Max.x, values->rect.Min.x);
        EXPECT_LT(values->rect.Max.x, edit->rect.Min.x);
        EXPECT_TRUE(list->InnerClipRect.Contains(del->rect)) << del->rect.Max.x;
        // Level with "Next"'s buttons, which a short name leaves where they belong.
        EXPECT_FLOAT_EQ(del->rect.Min.x, in_row("Next", "delete")->rect.Min.x);

        // Copied because the next run replaces the log the entry points into.
        const std::string cut_text = cut->text;
        RigFrame hover = central_frame();
        hover.events = {{EvPointerMoved{cut->rect.GetCenter()}}};
        run(hover);
        // The hover tooltip shows the whole name.
        EXPECT_NE(find_anywhere(name), nullptr);
        // The cut row's delete still removes the long target.
        click("delete", cut_text);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(std::get<TargetAction::Delete>(actions[0].change).id, "long");
    }
}

// A name with control characters, as a hand-edited targets.json can hold:
// its row stays one line with its buttons, and it slugs like any name.
TEST_F(TargetsWindow, ControlCharactersInANameKeepTheListWorking) {
    // Newline, two control characters, a next-line character and delete, around ordinary text.
    const std::string name = "Bad\nName\x01\t\u0085\x7f";
    targets.push_back(user_target("bad", name));
    targets.push_back(user_target("next", "Next"));
    run();
    // Each of the five unprintable characters becomes U+FFFD.
    const std::string shown = "Bad\uFFFDName\uFFFD\uFFFD\uFFFD\uFFFD";
    EXPECT_EQ(one_line_name(name), shown);
    const LoggedText* row = find(shown);
    ASSERT_NE(row, nullptr);
    // The replaced name keeps its row to one line.
    EXPECT_LT(row->rect.GetHeight(), 1.5f * kBodyTextSize);
    EXPECT_NE(in_row(shown, "-16 / -1.5"), nullptr);
    // The row ends above the next row, so it does not overlap it.
    EXPECT_LT(row->rect.Max.y, find("Next")->rect.Min.y);

    click("copy", "Spotify");
    draft()->name = name;
    click("Save");
    ASSERT_EQ(actions.size(), 1u);
    // The id slugs to "bad-name" while the saved name keeps every character as given.
    EXPECT_EQ(upserted(actions[0])->id, "bad-name");
    EXPECT_EQ(upserted(actions[0])->name, "Bad\nName\x01\t\u0085\x7f");

    click("delete", shown);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<TargetAction::Delete>(actions[0].change).id, "bad");
}

// A right-to-left name reads in order in the list and in the form's Name
// field at rest. While the field is being edited it shows the text in the
// order typed, as the toolkit edits it, and Save keeps that order.
TEST_F(TargetsWindow, RightToLeftNamesAreDrawnInReadingOrderAndSavedAsTyped) {
    // A user row whose name mixes right-to-left letters with digits and Latin text.
    targets.push_back(user_target("mix", "מיקס 2024 Final"));
    click("New target…");
    type_into("Name", 0, "שלום 2");
    // The Name field's area: from just right of the label column to the window's right edge, on
    // the Name row.
    const auto name_field = [&] {
        const LoggedText* label = find("Name");
        const LoggedText* widest = find("True peak");
        const ImRect window = ImGui::FindWindowByName(kWindowName)->Rect();
        return ImRect(widest->rect.Max.x + 4, label->rect.Min.y - 4, window.Max.x,
                      label->rect.Max.y + 4);
    };
    // drawn_glyphs reads glyphs by x, left to right, with no space glyph; while editing they come
    // in the order typed.
    EXPECT_EQ(drawn_glyphs(name_field()), "שלום2");
    // Clicking the label ends the edit.
    click_at(find("Name")->rect.GetCenter());  // ends the edit
    run();
    // At rest the field draws the name in reading order, so the glyphs read reversed from left to
    // right.
    EXPECT_EQ(drawn_glyphs(name_field()), "2םולש");
    const LoggedText* row = find("מיקס 2024 Final");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(drawn_glyphs(ImRect(row->rect.Min - ImVec2(2, 2), row->rect.Max + ImVec2(2, 2))),
              "Final2024סקימ");

    click("Save");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(upserted(actions[0])->name, "שלום 2");
    // The id keeps the letters and joins the words with a dash.
    EXPECT_EQ(upserted(actions[0])->id, "שלום-2");
}

}  // namespace
}  // namespace ostrel
