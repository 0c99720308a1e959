// The bottom bar's audio device settings driven through real GUI passes:
// what the boxes show and offer, one "audio.json" write per change, "Mute",
// a save that fails, "Apply (restart)" and plug-in mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ostrel-plugin/devices/audio_device_settings.hpp"
#include "ostrel-plugin/editor/editor_test_support.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/widget_style.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Input names first, then output names. Each Bar puts these into the state before its first frame,
// so fill_once never enumerates the machine's devices.
const DeviceLists kDevices{{"Mic A", "Mic B"}, {"Speakers", "Phones"}};

// Records restart requests; grants them when `grant` is set. Says that the
// audio stopped, and why, once `stopped` is set.
struct RestartHost final : fw::GuiContext {
    // Restarts are granted by default; tests clear `grant` to see the failure path.
    bool grant = true;
    std::vector<fs::path> requests;
    std::optional<std::string> stopped;
    std::optional<std::string> audio_stopped() override { return stopped; }
    void begin_set_parameter(fw::Param&) override {}
    void set_parameter_normalized(fw::Param&, float) override {}
    void end_set_parameter(fw::Param&) override {}
    bool request_resize() override { return false; }
    bool request_restart(const fs::path& program) override {
        requests.push_back(program);
        return grant;
    }
};

// Sets the global standalone flag for a Bar's lifetime and clears it afterwards, so one test's
// mode does not leak into the next.
struct StandaloneMode {
    explicit StandaloneMode(bool on) { standalone_mode = on; }
    ~StandaloneMode() { standalone_mode = false; }
};

// The editor in standalone mode (or not) over a configuration directory
// that `prepare` filled, with kDevices as the host's devices.
class Bar {
  public:
    // Members are built in declaration order, so mode_ is set before rig_ is made and is reset
    // only after rig_ is gone.
    explicit Bar(const std::function<void(const test::TempHome&)>& prepare = {},
                 bool standalone = true)
        : mode_(standalone), rig_(prepare) {
        rig_.state().device_lists = kDevices;
        // The second pass lets the first frame's layout settle before any test reads positions.
        frame();  // bakes the fonts
        frame();
    }

    // One pass with these events; the texts it drew.
    std::vector<LoggedText> frame(std::vector<GuiEvent> events = {}) {
        return frame_and_draws(std::move(events)).first;
    }
    // The same, and the pass's draw data (valid until the next pass).
    std::pair<std::vector<LoggedText>, ImDrawData*> frame_and_draws(
        std::vector<GuiEvent> events = {}) {
        GuiInput input;
        input.events = std::move(events);
        input.screen_size = test::kDefaultScreen;
        input.predicted_dt = static_cast<float>(rig_.dt);
        // Time advances by dt on each pass, so setting rig().dt to 1.0 makes every frame one
        // second long for timed messages and saves.
        input.time = (rig_.time += rig_.dt);
        TextLog log;
        // The log is installed for this pass only, so the texts returned are just those this pass
        // drew.
        text_log_install(&log);
        const PassOutput out = ui_run_pass(*rig_.ui, std::move(input), [&](UiContext& c) {
            editor_frame(c, host, rig_.state(), rig_.shared());
        });
        text_log_install(nullptr);
        return {log.entries, out.frame.draw_data};
    }

    // The texts of a frame in the bottom bar, on one line or two.
    std::vector<LoggedText> bar_texts() {
        std::vector<LoggedText> out;
        const std::vector<LoggedText> texts = frame();
        // The bar is the window named "ostrel-bottom"; only texts at or below its top edge belong
        // to it.
        const float top = ImGui::FindWindowByName("ostrel-bottom")->Pos.y;
        for (const LoggedText& t : texts)
            if (t.rect.Min.y >= top) out.push_back(t);
        return out;
    }
    std::vector<std::string> bar_words() {
        std::vector<std::string> out;
        for (const LoggedText& t : bar_texts()) out.push_back(t.text);
        return out;
    }

    // Clicks the first text of this origin: move, press, release, settle.
    void click(const std::string& text, TextOrigin origin) {
        const auto entries = frame();
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const LoggedText& t) {
            return t.text == text && t.origin == origin;
        });
        // ASSERT_NE in a void function returns at once, so no click is sent when the text is
        // missing.
        ASSERT_NE(it, entries.end()) << "no " << text << " on screen";
        const ImVec2 at = it->rect.GetCenter();
        // Moving first lets the toolkit register the hover before the press; the last pass lets
        // the click's effects be drawn.
        frame({EvPointerMoved{at}});
        frame({EvPointerButton{at, PointerButton::Primary, true, {}}});
        frame({EvPointerButton{at, PointerButton::Primary, false, {}}});
        frame();
    }
    // Opens the box that shows `shown` and returns its entries in order: the
    // buttons that were not on screen before.
    std::vector<std::string> open_box(const std::string& shown) {
        const auto before = frame();
        click(shown, TextOrigin::Painted);
        std::vector<std::string> out;
        for (const LoggedText& t : frame()) {
            const bool new_here =
                std::none_of(before.begin(), before.end(), [&](const LoggedText& b) {
                    // Matching on both text and position keeps an entry that has the same text as
                    // something already on screen, such as the box's shown value, from being lost.
                    return b.text == t.text && b.rect.Min.x == t.rect.Min.x &&
                           b.rect.Min.y == t.rect.Min.y;
                });
            if (t.origin == TextOrigin::Button && new_here) out.push_back(t.text);
        }
        return out;
    }
    void choose(const std::string& shown, const std::string& item) {
        open_box(shown);
        click(item, TextOrigin::Button);
    }
    // The hover text shown over a button.
    std::string hover_over(const std::string& button) {
        const auto entries = frame();
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const LoggedText& t) {
            return t.text == button && t.origin == TextOrigin::Button;
        });
        if (it == entries.end()) return "no " + button;
        frame({EvPointerMoved{it->rect.GetCenter()}});
        const auto hovered = frame();
        for (const LoggedText& t : hovered)
            if (t.origin == TextOrigin::Label && t.rect.Min.y < it->rect.Min.y) return t.text;
        return "";
    }

    fs::path audio_json() const { return rig_.home.config() / "audio.json"; }
    EditorUiState& state() { return rig_.state(); }
    test::EditorRig& rig() { return rig_; }
    const test::TempHome& home() const { return rig_.home; }

    RestartHost host;

  private:
    StandaloneMode mode_;
    test::EditorRig rig_;
};

// Written inside the Bar's prepare step, before the editor's first frame reads the preferences.
void audio_json(const test::TempHome& home, const std::string& text) {
    test::write_text(home.config() / "audio.json", text);
}

bool contains(const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

// Whether a vertex within a few points of the text `text` has colour `c`:
// a button's fill has its corners there.
bool filled_beside(const std::vector<LoggedText>& texts, ImDrawData* draws, const std::string& text,
                   ImU32 c) {
    // Only the first text with this string is checked.
    const auto it = std::find_if(texts.begin(), texts.end(),
                                 [&](const LoggedText& t) { return t.text == text; });
    if (it == texts.end() || draws == nullptr) return false;
    // Eight and six points of margin reach past the text to the corners of the button's frame.
    const ImRect around(it->rect.Min - ImVec2(8, 6), it->rect.Max + ImVec2(8, 6));
    for (int i = 0; i < draws->CmdListsCount; ++i)
        for (const ImDrawVert& v : draws->CmdLists[i]->VtxBuffer)
            if (v.col == c && around.Contains(v.pos)) return true;
    return false;
}

// The bottom bar's buttons take the theme's fill, as the top bar's do, not
// the toolkit's own blue.
TEST(DeviceSettings, TheBarsButtonsTakeTheThemesFill) {
    Bar bar;
    const auto [texts, draws] = bar.frame_and_draws();
    // The theme of a fresh InstanceState, that is, the one a new editor starts with.
    const WidgetColors w = widget_colors(theme_by_name(InstanceState{}.theme));
    EXPECT_TRUE(filled_beside(texts, draws, "Load file…", im_color(w.button)));
}

TEST(DeviceSettings, TheBoxesShowTheStoredChoicesAndOfferTheirItemsInOrder) {
    const struct {
        const char* file;  // "audio.json", none when null
        const char* input;
        const char* output;
    } cases[] = {
        {nullptr, "none", "default"},
        {R"({"input_device": "@default", "output_device": "@default"})", "(system default)",
         "@default"},
        {R"({"input_device": "Mic B", "output_device": "Phones"})", "Mic B", "Phones"},
        // A device that is not there any more is still shown by its name.
        {R"({"input_device": "Old Mic", "output_device": null})", "Old Mic", "default"},
    };
    // Each case uses a fresh configuration directory, so no earlier case's file leaks in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no audio.json");
        Bar bar([&](const test::TempHome& h) {
            if (c.file) audio_json(h, c.file);
        });
        const auto words = bar.bar_words();
        const auto input = std::find(words.begin(), words.end(), "Input");
        ASSERT_NE(input, words.end());
        // The five words from "Input" onward are the whole settings row up to Mute, with Apply
        // absent until a device changes.
        EXPECT_THAT(std::vector<std::string>(input, input + 5),
                    ElementsAre("Input", c.input, "Output", c.output, "Mute"));
        EXPECT_FALSE(contains(words, "Apply (restart)"));
        // The input box offers the same list whatever is stored, including a stored name that is
        // not among the devices.
        EXPECT_THAT(bar.open_box(c.input),
                    ElementsAre("none", "(system default)", "Mic A", "Mic B"));
        // A fresh bar over the same file, so the output box is opened from the starting state and
        // not while the input box is open.
        Bar again([&](const test::TempHome& h) {
            if (c.file) audio_json(h, c.file);
        });
        EXPECT_THAT(again.open_box(c.output), ElementsAre("default", "Speakers", "Phones"));
    }
}

// Choosing the entry that is already current must write nothing. A stored "@default" output is
// shown as it is, and choosing "default" writes null.
TEST(DeviceSettings, EachChangeWritesAudioJsonOnceAndOffersTheRestart) {
    const struct {
        const char* file;
        const char* shown;  // the box clicked
        const char* item;
        const char* written;  // "audio.json" after the choice; null: not written
    } cases[] = {
        {nullptr, "none", "Mic B",
         "{\n  \"input_device\": \"Mic B\",\n  \"output_device\": null,\n  \"monitor_mute\": "
         "false\n}"},
        {nullptr, "none", "(system default)",
         "{\n  \"input_device\": \"@default\",\n  \"output_device\": null,\n  \"monitor_mute\": "
         "false\n}"},
        {nullptr, "none", "none", nullptr},
        {R"({"input_device": "@default"})", "(system default)", "(system default)", nullptr},
        {R"({"input_device": "Mic B", "monitor_mute": true})", "Mic B", "none",
         "{\n  \"input_device\": null,\n  \"output_device\": null,\n  \"monitor_mute\": true\n}"},
        {nullptr, "default", "Phones",
         "{\n  \"input_device\": null,\n  \"output_device\": \"Phones\",\n  \"monitor_mute\": "
         "false\n}"},
        {R"({"output_device": "Phones"})", "Phones", "Phones", nullptr},
        {R"({"output_device": "@default"})", "@default", "default",
         "{\n  \"input_device\": null,\n  \"output_device\": null,\n  \"monitor_mute\": false\n}"},
        {nullptr, "default", "default", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + c.item);
        Bar bar([&](const test::TempHome& h) {
            if (c.file) audio_json(h, c.file);
        });
        // Only the choice may write it.
        fs::remove(bar.audio_json());
        bar.choose(c.shown, c.item);
        if (!c.written) {
            EXPECT_FALSE(fs::exists(bar.audio_json()));
            EXPECT_FALSE(contains(bar.bar_words(), "Apply (restart)"));
            continue;
        }
        EXPECT_EQ(test::read_text(bar.audio_json()), c.written);
        EXPECT_TRUE(contains(bar.bar_words(), "Apply (restart)"));
        EXPECT_TRUE(bar.state().restart_pending);
        fs::remove(bar.audio_json());
        // Thirty more frames with no change must not rewrite the file.
        for (int i = 0; i < 30; ++i) bar.frame();
        EXPECT_FALSE(fs::exists(bar.audio_json())) << "written again without a change";
    }
}

TEST(DeviceSettings, TheRestartStaysOfferedAfterSwitchingBack) {
    Bar bar;
    bar.choose("none", "Mic A");
    bar.choose("Mic A", "none");
    // Going back to "none" saves the defaults again, yet Apply stays, because restart_pending is
    // never cleared.
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
    const auto words = bar.bar_words();
    EXPECT_TRUE(contains(words, "none"));
    EXPECT_TRUE(contains(words, "Apply (restart)"));
}

// Mute saves on every toggle but never offers a restart.
TEST(DeviceSettings, MuteActsAtOnceAndEveryToggleIsWritten) {
    Bar bar;
    EXPECT_EQ(bar.hover_over("Mute"),
              "analyze only — output silence for the live input              (required when "
              "capturing system audio via a loopback device);              file playback stays "
              "audible");
    bar.click("Mute", TextOrigin::Button);
    EXPECT_TRUE(bar.state().monitor_mute->load());
    EXPECT_TRUE(load_audio_prefs().monitor_mute);
    // The file is removed so the second toggle's write can be seen, and after it the saved prefs
    // are back to the defaults.
    fs::remove(bar.audio_json());
    bar.click("Mute", TextOrigin::Button);
    EXPECT_FALSE(bar.state().monitor_mute->load());
    ASSERT_TRUE(fs::exists(bar.audio_json()));
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
    // No device changed: nothing to restart for.
    EXPECT_FALSE(contains(bar.bar_words(), "Apply (restart)"));
}

// The failing save restores the device field, shows the error, and leaves Apply hidden.
TEST(DeviceSettings, ASaveThatFailsIsShownAndTheChoiceIsTakenBack) {
    // A plain file where the configuration directory should be.
    Bar bar([](const test::TempHome& h) { test::write_text(h.root() / ".config", "x"); });
    bar.choose("none", "Mic B");
    ASSERT_TRUE(bar.state().toast);
    EXPECT_THAT(bar.state().toast->text, HasSubstr("audio settings save failed: "));
    // The message carries the error text after its prefix.
    EXPECT_GT(bar.state().toast->text.size(), std::string("audio settings save failed: ").size());
    EXPECT_FALSE(bar.state().restart_pending);
    const auto words = bar.bar_words();
    EXPECT_FALSE(contains(words, "Apply (restart)"));
    // The box shows the earlier value again, not the choice that failed to save.
    EXPECT_FALSE(contains(words, "Mic B"));
    EXPECT_TRUE(contains(words, bar.state().toast->text));

    // Mute still acts; only its saving failed.
    bar.state().toast.reset();
    bar.click("Mute", TextOrigin::Button);
    EXPECT_TRUE(bar.state().monitor_mute->load());
    ASSERT_TRUE(bar.state().toast);
    EXPECT_THAT(bar.state().toast->text, HasSubstr("audio settings save failed: "));
}

TEST(DeviceSettings, ApplyAsksTheHostToStartThisProgramAgain) {
    Bar bar;
    bar.choose("default", "Speakers");
    EXPECT_EQ(bar.hover_over("Apply (restart)"),
              "the audio backend is built at startup — relaunch to switch devices");
    bar.click("Apply (restart)", TextOrigin::Button);
    // On Linux /proc/self/exe links to the running program, the file the restart must start.
    EXPECT_THAT(bar.host.requests, ElementsAre(fs::read_symlink("/proc/self/exe")));
    EXPECT_FALSE(bar.state().toast);

    // With the grant refused, the click is still recorded but ends in the failure message.
    bar.host.grant = false;
    bar.click("Apply (restart)", TextOrigin::Button);
    ASSERT_TRUE(bar.state().toast);
    EXPECT_EQ(bar.state().toast->text, "restart failed: this host cannot start the program again");
}

// The host reporting stopped audio puts a lasting line in the bar, offers Apply with no device
// changed, and forces a waiting instance-settings save to be written.
TEST(DeviceSettings, AudioThatStopsByItselfIsSaidWhileTheWindowLastsAndOffersTheRestart) {
    Bar bar;
    const auto theme_saved = [] {
        const auto saved = load_instance_defaults();
        return saved ? saved->theme : "";
    };
    // A change saved when its interval is over starts the next, in which a
    // second change waits.
    bar.rig().edit_instance([](InstanceState& s) { s.theme = "ember"; });
    bar.rig().dt = 1.0;
    for (int i = 0; i < 4 && theme_saved() != "ember"; ++i) bar.frame();
    ASSERT_EQ(theme_saved(), "ember");
    bar.rig().dt = 1.0 / 60.0;
    // A second change made in a short frame has to wait its turn, so "ember" is still on file.
    bar.rig().edit_instance([](InstanceState& s) { s.theme = "mono"; });
    bar.frame();
    ASSERT_EQ(theme_saved(), "ember");

    bar.host.stopped = "the JACK server stopped";
    const std::string message = "the JACK server stopped; audio is off";
    auto words = bar.bar_words();
    EXPECT_TRUE(contains(words, message));
    EXPECT_TRUE(contains(words, "Apply (restart)"));
    // Drawing the stopped-audio state writes the waiting "mono" change without waiting for its
    // interval.
    EXPECT_EQ(theme_saved(), "mono") << "the waiting change is written at once";

    // Past any message's time it stays; a message takes the line for its
    // own time, and then it is back.
    bar.rig().dt = 1.0;
    for (int i = 0; i < 10; ++i) bar.frame();
    EXPECT_TRUE(contains(bar.bar_words(), message));
    bar.host.grant = false;
    bar.click("Apply (restart)", TextOrigin::Button);
    words = bar.bar_words();
    EXPECT_TRUE(contains(words, "restart failed: this host cannot start the program again"));
    // The failure message takes over the line for its own time, and the stopped-audio line comes
    // back once it expires.
    EXPECT_FALSE(contains(words, message));
    for (int i = 0; i < 10; ++i) bar.frame();
    EXPECT_TRUE(contains(bar.bar_words(), message));
    // Only the one refused click reached the host; no restart was asked for on its own.
    EXPECT_EQ(bar.host.requests.size(), 1u);
}

// Outside standalone mode the bar draws no settings, never loads the preferences, and never
// touches the file.
TEST(DeviceSettings, InPlugInModeNothingIsDrawnReadOrWritten) {
    Bar bar([](const test::TempHome& h) { audio_json(h, R"({"input_device": "Mic B"})"); }, false);
    const auto words = bar.bar_words();
    for (const char* w : {"Input", "Output", "Mute", "Mic B", "default"})
        EXPECT_FALSE(contains(words, w)) << w;
    // audio_prefs being absent shows that fill_once never ran.
    EXPECT_FALSE(bar.state().audio_prefs);
    // The file is byte for byte what prepare wrote, so nothing rewrote it.
    EXPECT_EQ(test::read_text(bar.audio_json()), R"({"input_device": "Mic B"})");
}

}  // namespace
}  // namespace ostrel
