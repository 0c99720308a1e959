/*
 * Tests the resizable editor wrapper, the open hook's size reset, the per-frame resize self-test,
 * the analysis source switch and the bottom bar's layout. The small doubles record what happens
 * into a shared Events list, so each test can check the order of window closing and defaults
 * writing. EditorRig runs real GUI passes through editor_frame. The bottom-bar tests capture every
 * drawn text with its rectangle through TextLog, then check those rectangles against the window's
 * width. Each GUI test builds its own rig, so no zoom, font or widget state carries over from one
 * test to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/editor/editor_test_support.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-plugin/update/version_label.hpp"
#include "ostrel-ui/look/text_log.hpp"

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Size = fw::WindowSize;

// What happened to the windows, in order.
using Events = std::vector<std::string>;

// Appends "window closed" from its destructor, so Events shows when the inner window goes relative
// to the wrapper's callback. The referenced vector must outlive the handle.
struct LoggingHandle final : fw::EditorHandle {
    explicit LoggingHandle(Events& e) : events(e) {}
    ~LoggingHandle() override { events.push_back("window closed"); }
    Events& events;
};

// The inner GUI editor's part as ResizableEditor sees it; it opens a window
// only for a non-zero parent.
struct FixedEditor final : fw::Editor {
    explicit FixedEditor(Events& e) : events(e) {}
    std::unique_ptr<fw::EditorHandle> open(fw::ParentWindow parent,
                                           std::shared_ptr<fw::GuiContext>) override {
        // Parent id 0 gives no handle; the first test relies on this to check that a failed open
        // logs nothing.
        if (parent.sdl_window_id == 0) return nullptr;
        return std::make_unique<LoggingHandle>(events);
    }
    fw::WindowSize size() override { return kEditorDefaultSize; }
    bool set_scale(float) override { return true; }
    void parameter_changed(const std::string&, float) override {}
    void modulation_changed(const std::string&, float) override {}
    void all_parameters_changed() override {}
    // ClampsRequestsAndReportsThePendingSize expects the wrapper's request_size to return true, so
    // that answer does not come from here.
    bool request_size(std::uint32_t, std::uint32_t) override { return false; }
    fw::SizeHints size_hints() override { return {}; }
    Events& events;
};

// Member order matters: events is built first and destroyed last, after editor, because the
// FixedEditor and the callback lambda both refer to it. The window state starts at the same
// default size that FixedEditor reports.
struct Resizable {
    Events events;
    std::shared_ptr<fw::EditorWindowState> window = std::make_shared<fw::EditorWindowState>(
        kEditorDefaultSize.first, kEditorDefaultSize.second);
    std::shared_ptr<PendingSize> pending = std::make_shared<PendingSize>();
    ResizableEditor editor{std::make_unique<FixedEditor>(events), window, pending,
                           [this] { events.push_back("pending defaults written"); }};
};

// The failed open with parent 0 must leave Events empty. Destroying a real handle must log the
// close first and the defaults callback second.
TEST(ResizableEditor, ClosingTheWindowWritesThePendingDefaultsAfterIt) {
    Resizable r;
    EXPECT_EQ(r.editor.open(fw::ParentWindow{0}, nullptr), nullptr);
    EXPECT_THAT(r.events, IsEmpty());  // no window, nothing to close
    auto handle = r.editor.open(fw::ParentWindow{1}, nullptr);
    ASSERT_NE(handle, nullptr);
    // Destroying the handle here is what closes the window; no other call is made on the editor.
    handle.reset();
    EXPECT_THAT(r.events, ElementsAre("window closed", "pending defaults written"));
}

// A request for 100x100 is raised to kEditorMinSize, 420x360, in both the pending size and the
// window state. The request is still answered true.
TEST(ResizableEditor, ClampsRequestsAndReportsThePendingSize) {
    Resizable r;
    EXPECT_EQ(r.editor.size(), kEditorDefaultSize);
    EXPECT_TRUE(r.editor.request_size(100, 100));
    EXPECT_EQ(pending_size_get(*r.pending), (Size{420, 360}));
    // take_requested_size also clears the request. This is why the repeated request below can show
    // that nothing was sent again.
    EXPECT_EQ(r.window->take_requested_size(), (Size{420, 360}));
    // The same request again changes nothing.
    EXPECT_TRUE(r.editor.request_size(100, 100));
    // The second 100x100 request clamps to the same 420x360 that is already pending, and the
    // window gets no new request.
    EXPECT_EQ(r.window->requested_size(), std::nullopt);

    EXPECT_TRUE(r.editor.request_size(800, 600));
    // size() reports the pending 800x600 as soon as it is asked for, while the window state's own
    // size stays at the default.
    EXPECT_EQ(r.editor.size(), (Size{800, 600}));  // before any window resized
    EXPECT_EQ(r.window->size(), kEditorDefaultSize);

    const fw::SizeHints h = r.editor.size_hints();
    EXPECT_TRUE(h.can_resize && h.horizontal && h.vertical);
    EXPECT_FALSE(h.preserve_aspect_ratio);
    EXPECT_FALSE(r.editor.capability());
}

// A stored size smaller than 600x480 in either direction is replaced by 1100x740 in both the
// pending size and the window request. For example, 599x900 fails on width and 900x479 fails on
// height. Exactly 600x480 is kept, so the bound is inclusive. Each opening must also register the
// font data named "sg-medium".
TEST(EditorOpenHook, SizesBelow600By480BecomeTheDefault) {
    const std::pair<Size, std::optional<Size>> cases[] = {
        {{599, 900}, Size{1100, 740}},
        {{900, 479}, Size{1100, 740}},
        {{600, 480}, std::nullopt},
        {{1500, 950}, std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        fw::EditorWindowState window(stored.first, stored.second);
        PendingSize pending;
        // Each case gets its own context, freed at the end of the loop, so the font check sees
        // only what this opening added.
        UiContext* ui = ui_context_new();
        editor_open_hook(*ui, window, pending);
        EXPECT_EQ(pending_size_get(pending), expected) << stored.first << "x" << stored.second;
        EXPECT_EQ(window.requested_size(), expected);
        EXPECT_EQ(ui->fonts.definitions.font_data.count("sg-medium"), 1u);
        ui_context_free(ui);
    }
}

// With OSTREL_AUTO_RESIZE set, the self-test asks for 760x560 at frame 120 and 1500x950 at frame
// 240, and nothing at frames 119 or 239. It writes a trace line to stderr every sixtieth frame.
TEST(EditorFrame, SelfTestRequestsTwoSizesAndTracesEverySixtiethFrame) {
    test::EditorRig rig;
    setenv("OSTREL_AUTO_RESIZE", "", 1);
    ::testing::internal::CaptureStderr();
    std::vector<std::optional<Size>> requested;
    for (int i = 1; i <= 240; ++i) {
        rig.frame();
        // Taking the request at frame 119 clears it, so a value found at frame 120 must have been
        // asked for in frame 120 itself.
        if (i == 119 || i == 120 || i == 239 || i == 240) {
            requested.push_back(rig.object->params->editor_window->take_requested_size());
        }
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("OSTREL_AUTO_RESIZE");
    EXPECT_THAT(requested,
                ElementsAre(std::nullopt, Size{760, 560}, std::nullopt, Size{1500, 950}));
    EXPECT_EQ(pending_size_get(rig.pending), (Size{1500, 950}));
    // At frame 60 no request has been made yet, so the stored size is still the default 1100x740.
    EXPECT_THAT(err, HasSubstr("[resize-debug] frame 60 screen-rect 1100x740 ppp 1 stored-size "
                               "(1100, 740)\n"));
    for (const char* n : {"frame 120 ", "frame 180 ", "frame 240 "}) EXPECT_THAT(err, HasSubstr(n));
    // Frames 60 to 240 are traced and frame 61 is not, which shows the trace follows a sixty-frame
    // step.
    EXPECT_THAT(err, ::testing::Not(HasSubstr("frame 61 ")));
    EXPECT_EQ(rig.state().self_test_frame, 240u);
}

// 130 frames go past frame 120, where the self-test would make its first request, so an unchanged
// counter and no request show the test is off.
TEST(EditorFrame, WithoutTheSelfTestTheCounterStays) {
    test::EditorRig rig;
    unsetenv("OSTREL_AUTO_RESIZE");
    for (int i = 0; i < 130; ++i) rig.frame();
    EXPECT_EQ(rig.state().self_test_frame, 0u);
    EXPECT_EQ(rig.object->params->editor_window->requested_size(), std::nullopt);
}

// The host context is called only when the new source differs from the parameter's current value.
// Choosing the current post-main source makes no calls. Each real change makes exactly one begin,
// set and end, with the normalized values 1 and 0.
TEST(AnalysisSource, SetsThroughTheHostContextOnlyWhenItChanges) {
    test::EditorRig rig;
    PluginParams& p = *rig.object->params;
    set_analysis_source(rig.setter, p, kAnalyzePostMain);
    EXPECT_THAT(rig.setter.calls, IsEmpty());
    set_analysis_source(rig.setter, p, kAnalyzePreSidechain);
    EXPECT_THAT(rig.setter.calls,
                ElementsAre("begin Analyze", "set Analyze 1.000000", "end Analyze"));
    rig.setter.calls.clear();
    // Setting the value directly bypasses the recording setter. The next call then compares
    // against pre-sidechain.
    p.analyze.set_value(kAnalyzePreSidechain);
    set_analysis_source(rig.setter, p, kAnalyzePostMain);
    EXPECT_THAT(rig.setter.calls,
                ElementsAre("begin Analyze", "set Analyze 0.000000", "end Analyze"));
}

// Clicks at a point of the bottom bar: press in one pass, release in the next.
void click(test::EditorRig& rig, ImVec2 at) {
    // The pointer is moved in a pass of its own, before the press.
    rig.frame({EvPointerMoved{at}});
    rig.frame({EvPointerButton{at, PointerButton::Primary, true, {}}});
    rig.frame({EvPointerButton{at, PointerButton::Primary, false, {}}});
    rig.frame();
}

TEST(AnalysisSource, ClicksOnTheBottomBarButtons) {
    test::EditorRig rig;
    // The second pass gives the baked fonts' measurements to the position sums below.
    rig.frame();  // bakes the fonts
    rig.frame();
    const ImGuiStyle& style = ImGui::GetStyle();
    // y is the middle of a bar that is one frame height plus 8 points tall, at the bottom of the
    // screen.
    const float y = test::kDefaultScreen.y - (ImGui::GetFrameHeight() + 8) / 2;
    // Both x values point 6 points inside a button's left edge. The first button starts after an
    // 8-point margin, the "Analyze" label and one item spacing. The second button starts after the
    // first one's text width, two frame paddings and another spacing.
    const float post_x = 8 + ImGui::CalcTextSize("Analyze").x + style.ItemSpacing.x + 6;
    const float pre_x = post_x - 6 + ImGui::CalcTextSize("Post (main)").x +
                        2 * style.FramePadding.x + style.ItemSpacing.x + 6;
    // Clicking the source that is already selected must not call the host at all.
    click(rig, {post_x, y});  // already selected
    EXPECT_THAT(rig.setter.calls, IsEmpty());
    click(rig, {pre_x, y});
    EXPECT_THAT(rig.setter.calls,
                ElementsAre("begin Analyze", "set Analyze 1.000000", "end Analyze"));
}

// The standalone bar is the longest: at every window size the version
// stands whole at its right end, or is left out where the controls leave no
// room for it, and no text of the bar reaches past the window's edge.
TEST(BottomBar, TextsThatDoNotFitAreLeftOut) {
    struct Standalone {
        // The global flag is restored by a destructor, so it is reset even when an ASSERT returns
        // from the test early.
        Standalone() { standalone_mode = true; }
        ~Standalone() { standalone_mode = false; }
    } standalone;
    test::EditorRig rig;
    rig.state().device_lists = {{"Mic A"}, {"Speakers"}};
    struct Case {
        ImVec2 screen;
        bool version;
    };
    for (const Case& c :
         {Case{{1600, 1000}, true}, Case{{1100, 740}, true}, Case{{760, 560}, false}}) {
        TextLog log;
        // The log is cleared before each pass, so only the third pass's text is checked.
        for (int pass = 0; pass < 3; ++pass) {
            log.entries.clear();
            text_log_install(&log);
            rig.frame({}, c.screen);
            text_log_install(nullptr);
        }
        // Entries above a bar that is one frame height plus 8 points tall are skipped. Only text
        // inside the bar is checked.
        const float bar_top = c.screen.y - ImGui::GetFrameHeight() - 8;
        const LoggedText* version = nullptr;
        for (const LoggedText& e : log.entries) {
            if (e.rect.Min.y < bar_top) continue;
            EXPECT_LE(e.rect.Max.x, c.screen.x) << e.text << " at " << c.screen.x;
            if (e.text == version_text()) version = &e;
        }
        // The version is expected at widths 1600 and 1100, and must be missing at 760.
        ASSERT_EQ(version != nullptr, c.version) << c.screen.x;
        if (version) {
            // The version's right end must sit 8 points in from the window edge, within 1 point.
            EXPECT_NEAR(version->rect.Max.x, c.screen.x - 8, 1) << c.screen.x;
        }
    }
}

// A file loaded, paused or playing, with a long name: every control of the
// bar stays inside the window at each size, the label gives way first (cut
// with "…", the whole name as its hover text), and where even that leaves
// too little room the device settings go to a second line.
TEST(BottomBar, EveryControlStaysInsideWithAnyFileName) {
    struct Standalone {
        Standalone() { standalone_mode = true; }
        ~Standalone() { standalone_mode = false; }
    } standalone;
    const std::string lead = "Final master v3 (radio edit) 2024-11-02.flac";
    struct Case {
        float width;
        std::string name;
        bool playing;
        bool whole;  // the label shows the whole name
    };
    // Whether the whole name shows does not follow width alone. One name is whole at 760 but cut
    // at 1100. This fits the device settings moving to a second line at the narrow width.
    const Case cases[] = {
        {760, lead, false, true},
        {760, lead, true, true},
        {760, lead + lead + lead, true, false},
        {1100, lead, true, false},
        {1100, lead + lead + lead, false, false},
        {1600, lead + lead, true, true},
        {1600, lead + lead + lead + lead, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} wide, {} bytes, {}", c.width, c.name.size(),
                                 c.playing ? "playing" : "paused"));
        test::EditorRig rig;
        EditorUiState& state = rig.state();
        state.device_lists = {{"Mic A"}, {"Speakers"}};
        state.restart_pending = true;  // "Apply (restart)" too: the longest bar
        FileAnalysis file;
        file.name = c.name;
        // A 20-second duration is what gives every label the " · 0:20" ending used to find it.
        file.duration = 20;
        state.loaded_analysis = std::make_shared<const FileAnalysis>(std::move(file));
        state.playback->buffer.store(std::make_shared<const PlaybackBuffer>());
        // The button list below expects Pause while playing and Play otherwise.
        state.playback->playing.store(c.playing);
        const ImVec2 screen(c.width, 740);
        TextLog log;
        for (int pass = 0; pass < 3; ++pass) {
            log.entries.clear();
            text_log_install(&log);
            rig.frame({}, screen);
            text_log_install(nullptr);
        }
        const float pad = ImGui::GetStyle().FramePadding.x;
        // The bar may take two rows here, so the checked region starts two frame heights with
        // spacing, plus 8 points, above the bottom.
        const float bar_top = screen.y - 2 * ImGui::GetFrameHeightWithSpacing() - 8;
        std::vector<std::string> buttons;
        const LoggedText* label = nullptr;
        for (const LoggedText& e : log.entries) {
            if (e.rect.Min.y < bar_top) continue;
            // A button reaches one frame padding past its text, so that padding is added before
            // the edge check.
            const float right = e.rect.Max.x + (e.origin == TextOrigin::Button ? pad : 0);
            EXPECT_GE(e.rect.Min.x, 0) << e.text;
            EXPECT_LE(right, c.width) << e.text;
            if (e.origin == TextOrigin::Button) buttons.push_back(e.text);
            if (e.text.ends_with(" · 0:20")) label = &e;
        }
        EXPECT_THAT(buttons, ::testing::IsSupersetOf({c.playing ? "Pause" : "Play", "Stop", "SVG",
                                                      "PNG", "×", "Mute", "Apply (restart)"}));
        ASSERT_NE(label, nullptr);
        if (c.whole) {
            EXPECT_EQ(label->text, c.name + " · 0:20");
        } else {
            EXPECT_TRUE(label->text.ends_with("… · 0:20")) << label->text;
            // The 11 is the byte length of "… · 0:20" in UTF-8: 3 for the ellipsis, 4 for the
            // separator with its two spaces and 4 for "0:20". What remains before the ellipsis
            // must be a leading part of the name.
            EXPECT_TRUE(c.name.starts_with(label->text.substr(0, label->text.size() - 11)));
            // The whole name while the pointer is over the cut one.
            const ImVec2 over = label->rect.GetCenter();
            // Two passes follow: one moves the pointer onto the cut label, and the next draws with
            // the pointer resting there. The whole name must appear among the drawn texts.
            log.entries.clear();
            text_log_install(&log);
            rig.frame({EvPointerMoved{over}}, screen);
            rig.frame({}, screen);
            text_log_install(nullptr);
            EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                    [&](const LoggedText& e) { return e.text == c.name; }));
        }
    }
}

}  // namespace
}  // namespace ostrel
