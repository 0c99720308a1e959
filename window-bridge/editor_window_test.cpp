// The window bridge without a window: events go in by hand, the window
// library is a recorder and the renderer draws offscreen.
#include "window-bridge/editor_window.hpp"

#include "window-bridge/pending_textures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "window-bridge/sdl_window.hpp"

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the fake clipboard holds: a text, or an error for every read.
struct ClipboardContent {
    // The default text is what the paste shortcut in KeyboardShortcutsAndText expects to see after
    // "paste ".
    std::string text = "from the clipboard";
    // When set, every read returns this error, whatever `text` holds, so a test can make one read
    // fail and the next succeed.
    std::optional<std::string> read_error;
};

// Reads and stores go through pointers into the RecordingOps that opened it, so a test can change
// the content between reads and check what was stored. In BridgeTest, `ops` is declared before
// `window`, so it outlives the window that owns this clipboard.
struct FakeClipboard : Clipboard {
    const ClipboardContent* content;
    std::vector<std::string>* stored;
    FakeClipboard(const ClipboardContent* c, std::vector<std::string>* s) : content(c), stored(s) {}
    // The content is read at call time, so each paste sees the text or error the test set just
    // before it.
    Result<std::string, std::string> text() override {
        if (content->read_error) return Err{*content->read_error};
        return content->text;
    }
    // Every store is appended in order and never fails.
    Result<Unit, std::string> store(const std::string& t) override {
        stored->push_back(t);
        return Unit{};
    }
};

// Stands in for the window library. Each call is recorded as one line of text, in call order, so
// tests can compare the whole sequence with ElementsAre.
struct RecordingOps : WindowOps {
    std::vector<std::string> calls;
    std::vector<std::string> stored;
    ClipboardContent clipboard;
    bool with_clipboard = true;
    // fmt prints a whole-valued double without decimals, so a resize to 1100.0 by 740.0 reads
    // "resize 1100x740".
    void resize(double w, double h) override { calls.push_back(fmt::format("resize {}x{}", w, h)); }
    void close() override { calls.push_back("close"); }
    // The shape is logged as its enum value, and CursorChangesReachTheWindowLibrary builds its
    // expected lines the same way.
    void set_cursor(CursorShape s) override { calls.push_back(fmt::format("cursor {}", int(s))); }
    void focus() override { calls.push_back("focus"); }
    // With `with_clipboard` false, opening fails, and PasteWithoutClipboardSendsNothing expects
    // the window to be left with no clipboard. Each successful open returns a new FakeClipboard
    // that shares this object's content and store list.
    Result<std::unique_ptr<Clipboard>, std::string> open_clipboard() override {
        if (!with_clipboard) return Err{std::string("no clipboard here")};
        return std::unique_ptr<Clipboard>(std::make_unique<FakeClipboard>(&clipboard, &stored));
    }
};

// The flags come in a fixed order (ctrl, cmd, shift, alt), each with a leading "+". With none set
// the result is empty, so a bare "modifiers" event means all were released.
std::string describe(const Modifiers& m) {
    std::string s;
    if (m.ctrl) s += "+ctrl";
    if (m.command) s += "+cmd";
    if (m.shift) s += "+shift";
    if (m.alt) s += "+alt";
    return s;
}

// Turns each GUI event into the short text the tests' expected lists are written in.
std::string describe(const GuiEvent& e) {
    struct V {
        // Positions are in points, after the bridge has applied scale and zoom.
        std::string operator()(const EvPointerMoved& e) {
            return fmt::format("move {},{}", e.pos.x, e.pos.y);
        }
        // The button is printed as its enum value, so a left press reads "button 0 down at x,y".
        std::string operator()(const EvPointerButton& e) {
            return fmt::format("button {} {} at {},{}", int(e.button), e.pressed ? "down" : "up",
                               e.pos.x, e.pos.y);
        }
        std::string operator()(const EvPointerGone&) { return "gone"; }
        std::string operator()(const EvWheel& e) {
            return fmt::format("wheel {} {},{}", e.unit == WheelUnit::Line ? "lines" : "points",
                               e.delta.x, e.delta.y);
        }
        // Matches the prefix that the `key` helper below builds, followed by the modifier suffix
        // from describe(Modifiers).
        std::string operator()(const EvKey& e) {
            return fmt::format("key {} {}{}", int(e.key), e.pressed ? "down" : "up",
                               describe(e.modifiers));
        }
        std::string operator()(const EvText& e) { return "text " + e.text; }
        std::string operator()(const EvCopy&) { return "copy"; }
        std::string operator()(const EvCut&) { return "cut"; }
        std::string operator()(const EvPaste& e) { return "paste " + e.text; }
        std::string operator()(const EvFocus& e) { return e.focused ? "focus in" : "focus out"; }
        std::string operator()(const EvModifiers& e) { return "modifiers" + describe(e.modifiers); }
    };
    return std::visit(V{}, e);
}

// Returns the queued GUI events as text and empties the queue, so each check sees only what
// arrived since the previous drain.
std::vector<std::string> drain(EditorWindow& w) {
    std::vector<std::string> out;
    for (const GuiEvent& e : w.input.events) out.push_back(describe(e));
    w.input.events.clear();
    return out;
}

// Builds the expected text of a key event, such as "key <value> down+ctrl+cmd".
std::string key(GuiKey k, const char* rest) { return fmt::format("key {} {}", int(k), rest); }

class BridgeTest : public ::testing::Test {
  protected:
    // Unset before every test, so resize traces appear only in ResizeTraceWhenDebugIsSet, which
    // sets the variable itself.
    void SetUp() override { unsetenv("OSTREL_RESIZE_DEBUG"); }
    // Opens an offscreen window with no open callback. The frame callback records the display size
    // and framebuffer scale the pass saw, then forwards to `on_frame`, so a test can replace
    // `on_frame` at any time after opening.
    void open(std::optional<float> fixed_scale = std::nullopt, double lw = 1100, double lh = 740) {
        EditorWindowOptions options;
        options.fixed_scale = fixed_scale;
        options.logical_width = lw;
        options.logical_height = lh;
        options.graphics.dithering = false;
        auto w = editor_window_new(ops, Offscreen{}, options, nullptr,
                                   [this](UiContext& c, WindowQueue& q) {
                                       seen_display = ImGui::GetIO().DisplaySize;
                                       seen_fb_scale = ImGui::GetIO().DisplayFramebufferScale.x;
                                       if (on_frame) on_frame(c, q);
                                   });
        ASSERT_TRUE(w.ok()) << w.error();
        window = std::move(w).value();
        // The window reads the time from `clock`, so time stands still unless a test changes
        // `clock`.
        window->now = [this] { return clock; };
    }
    // The arguments are the logical size, the physical size in pixels and the scale factor, in the
    // order WinResized takes them.
    void resized(float lw, float lh, std::uint32_t pw, std::uint32_t ph, double scale) {
        handle_event(*window, WinResized{{lw, lh}, pw, ph, scale});
    }
    WinKey key_event(PhysicalKey p, LogicalKey l, bool pressed) {
        return WinKey{p, std::move(l), pressed, false};
    }

    RecordingOps ops;
    std::unique_ptr<EditorWindow> window;
    Clock::time_point clock = Clock::time_point{} + std::chrono::hours(1);
    // May be replaced or cleared at any time, even from inside itself, because the frame callback
    // checks it on every pass.
    std::function<void(UiContext&, WindowQueue&)> on_frame;
    ImVec2 seen_display;
    float seen_fb_scale = 0;
};

// Worked numbers: 1200x900 pixels at scale 2 and zoom 1.5 give 1200/(2*1.5) by 900/3, that is
// 400x300 points, and a paint density of 2*1.5 = 3 pixels per point.
TEST_F(BridgeTest, ScaleAndZoomSetTheScreenInPointsAndThePaintDensity) {
    open();
    window->ui->zoom = 1.5f;
    resized(600, 450, 1200, 900, 2.0);
    draw_frame(*window);
    EXPECT_FLOAT_EQ(seen_display.x, 400.0f);
    EXPECT_FLOAT_EQ(seen_display.y, 300.0f);
    EXPECT_FLOAT_EQ(seen_fb_scale, 3.0f);
    // The resize scheduled a paint at the full physical size.
    EXPECT_EQ(window->renderer->frames_painted, 1u);
    EXPECT_EQ(window->renderer->configured_size,
              (std::pair<std::uint32_t, std::uint32_t>{1200, 900}));
}

// At zoom 1.5 the pointer at 300,150 becomes 200,100 points. At scale 2 and zoom 1, a pixel wheel
// delta of 10 becomes 5 points, while a line delta passes through unchanged.
TEST_F(BridgeTest, PointerAndWheelArithmetic) {
    open();
    window->ui->zoom = 1.5f;
    handle_event(*window, WinPointerMoved{{300, 150}, {}});
    EXPECT_THAT(drain(*window), ElementsAre("move 200,100"));

    window->ui->zoom = 1.0f;
    resized(600, 450, 1200, 900, 2.0);
    handle_event(*window, WinWheel{false, {0, 10}, {}});
    handle_event(*window, WinWheel{true, {0, 1}, {}});
    EXPECT_THAT(drain(*window), ElementsAre("wheel points 0,5", "wheel lines 0,1"));
}

// The left press and the Other press each ask for focus first, and the release does not; that
// gives two "focus" calls. The Other button adds no GUI event. Once the window has focus, presses
// stop asking for it.
TEST_F(BridgeTest, ClickWithoutKeyboardFocusTakesFocusFirst) {
    open();
    handle_event(*window, WinPointerMoved{{10, 20}, {}});
    handle_event(*window, WinButton{MouseButton::Left, true, {}});
    handle_event(*window, WinButton{MouseButton::Left, false, {}});
    handle_event(*window, WinButton{MouseButton::Other, true, {}});
    EXPECT_THAT(ops.calls, ElementsAre("focus", "focus"));
    EXPECT_THAT(drain(*window),
                ElementsAre("move 10,20", "button 0 down at 10,20", "button 0 up at 10,20"));

    handle_event(*window, WinFocus{true});
    ops.calls.clear();
    handle_event(*window, WinButton{MouseButton::Right, true, {}});
    EXPECT_THAT(ops.calls, IsEmpty());
}

// Until a position is known, presses are dropped. Leaving the window emits "gone" and makes the
// position unknown again, so the press after it is dropped as well.
TEST_F(BridgeTest, ButtonsBeforeAnyPointerPositionAreDropped) {
    open();
    handle_event(*window, WinButton{MouseButton::Left, true, {}});
    EXPECT_THAT(drain(*window), IsEmpty());
    handle_event(*window, WinPointerMoved{{1, 1}, {}});
    handle_event(*window, WinPointerLeft{});
    handle_event(*window, WinButton{MouseButton::Left, true, {}});
    EXPECT_THAT(drain(*window), ElementsAre("move 1,1", "gone"));
}

// Ctrl is reported as both ctrl and cmd. With it held, C, X and V add copy, cut and a paste of the
// clipboard text, and no text event. Uppercase letters and punctuation have no GUI key, so they
// produce only text.
TEST_F(BridgeTest, KeyboardShortcutsAndText) {
    open();
    const auto ctrl_down =
        key_event(PhysicalKey::ControlLeft, LogicalKey::key(NamedKey::Control), true);
    const auto ctrl_up =
        key_event(PhysicalKey::ControlLeft, LogicalKey::key(NamedKey::Control), false);
    struct Case {
        bool with_ctrl;
        PhysicalKey physical;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {true, PhysicalKey::KeyC, "c", {key(GuiKey::C, "down+ctrl+cmd"), "copy"}},
        {true, PhysicalKey::KeyX, "x", {key(GuiKey::X, "down+ctrl+cmd"), "cut"}},
        {true,
         PhysicalKey::KeyV,
         "v",
         {key(GuiKey::V, "down+ctrl+cmd"), "paste from the clipboard"}},
        {true, PhysicalKey::Other, "a", {key(GuiKey::A, "down+ctrl+cmd")}},
        {false, PhysicalKey::Other, "a", {key(GuiKey::A, "down"), "text a"}},
        {false, PhysicalKey::Other, "A", {"text A"}},
        {false, PhysicalKey::Other, "7", {key(GuiKey::Num7, "down"), "text 7"}},
        {false, PhysicalKey::Other, ";", {"text ;"}},
    };
    // The drains around the ctrl press and release keep their modifier events out of each case's
    // expected list.
    for (const Case& c : cases) {
        if (c.with_ctrl) handle_event(*window, ctrl_down);
        drain(*window);
        handle_event(*window, key_event(c.physical, LogicalKey::character(c.text), true));
        EXPECT_EQ(drain(*window), c.expected) << c.text << (c.with_ctrl ? " with ctrl" : "");
        if (c.with_ctrl) handle_event(*window, ctrl_up);
        drain(*window);
    }
    // Releases send the key up and nothing else.
    handle_event(*window, key_event(PhysicalKey::Other, LogicalKey::character("a"), false));
    EXPECT_THAT(drain(*window), ElementsAre(key(GuiKey::A, "up")));
}

// With no clipboard, ctrl+V still sends its key event but no paste event.
TEST_F(BridgeTest, PasteWithoutClipboardSendsNothing) {
    ops.with_clipboard = false;
    open();
    EXPECT_EQ(window->clipboard, nullptr);
    handle_event(*window,
                 key_event(PhysicalKey::ControlRight, LogicalKey::key(NamedKey::Control), true));
    drain(*window);
    handle_event(*window, key_event(PhysicalKey::KeyV, LogicalKey::character("v"), true));
    EXPECT_THAT(drain(*window), ElementsAre(key(GuiKey::V, "down+ctrl+cmd")));
}

// Through a real text field: each paste shortcut pastes what its own read
// gave, and a read that fails pastes nothing, not the text before it.
TEST_F(BridgeTest, EachPasteTakesItsOwnReadAndAFailedReadPastesNothing) {
    // Steps, traced: "one" is pasted; a failed ctrl+V and a failed shift+Insert leave "one" rather
    // than pasting it again; shift+Insert with "-two" gives "one-two"; a last failed ctrl+V
    // changes nothing.
    open();
    resized(400, 200, 400, 200, 1.0);
    char field[256] = "";
    bool focus = true;
    on_frame = [&](UiContext&, WindowQueue&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("paste", nullptr, ImGuiWindowFlags_NoDecoration);
        // std::exchange clears the flag, so focus is requested only in the first pass.
        if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##field", field, sizeof field);
        ImGui::End();
    };
    // Two passes before any key: the first carries the focus request, and the field is focused by
    // the time the chords run.
    draw_frame(*window);
    draw_frame(*window);
    // One event per pass, as a person presses them.
    auto chord = [&](PhysicalKey mod_physical, NamedKey mod, PhysicalKey physical, LogicalKey k) {
        for (const WinKey& e : {key_event(mod_physical, LogicalKey::key(mod), true),
                                key_event(physical, k, true), key_event(physical, k, false),
                                key_event(mod_physical, LogicalKey::key(mod), false)}) {
            handle_event(*window, e);
            draw_frame(*window);
        }
    };
    auto ctrl_v = [&] {
        chord(PhysicalKey::ControlLeft, NamedKey::Control, PhysicalKey::KeyV,
              LogicalKey::character("v"));
    };
    auto shift_insert = [&] {
        chord(PhysicalKey::ShiftLeft, NamedKey::Shift, PhysicalKey::Other,
              LogicalKey::key(NamedKey::Insert));
    };
    struct Step {
        std::function<void()> shortcut;
        const char* clipboard;  // null: the read fails
        const char* field;
    } steps[] = {
        {ctrl_v, "one", "one"},         {ctrl_v, nullptr, "one"},
        {shift_insert, nullptr, "one"}, {shift_insert, "-two", "one-two"},
        {ctrl_v, nullptr, "one-two"},
    };
    for (const Step& step : steps) {
        // Cleared on every step, so a step that has text does not inherit the previous step's
        // failure.
        ops.clipboard.read_error.reset();
        if (step.clipboard) {
            ops.clipboard.text = step.clipboard;
        } else {
            ops.clipboard.read_error = "the selection owner went away";
        }
        step.shortcut();
        EXPECT_STREQ(field, step.field)
            << "clipboard " << (step.clipboard ? step.clipboard : "fails");
    }
}

// A modifier pressed and released around a key between two passes still
// reaches the toolkit, in its place among the keys.
TEST_F(BridgeTest, ModifierChangesAreQueuedInOrderWithTheKeys) {
    // Expected order: ctrl down gives "modifiers+ctrl+cmd"; both A events carry ctrl; the ctrl
    // release gives a bare "modifiers". Then the pointer move arrives with shift set, which queues
    // "modifiers+shift" ahead of the move. The ctrl key events themselves add no key event.
    open();
    handle_event(*window,
                 key_event(PhysicalKey::ControlLeft, LogicalKey::key(NamedKey::Control), true));
    handle_event(*window, key_event(PhysicalKey::Other, LogicalKey::character("a"), true));
    handle_event(*window, key_event(PhysicalKey::Other, LogicalKey::character("a"), false));
    handle_event(*window,
                 key_event(PhysicalKey::ControlLeft, LogicalKey::key(NamedKey::Control), false));
    handle_event(*window, WinPointerMoved{{5, 5}, {.shift = true}});
    EXPECT_THAT(drain(*window), ElementsAre("modifiers+ctrl+cmd", key(GuiKey::A, "down+ctrl+cmd"),
                                            key(GuiKey::A, "up+ctrl+cmd"), "modifiers",
                                            "modifiers+shift", "move 5,5"));
}

// The whole way from SDL's events: each batch jumps the pointer to a button
// and clicks it, many times over, and every click lands.
TEST_F(BridgeTest, ClicksInTheBatchOfThePointersJumpAllLand) {
    // Each button spans x from 20+110i to 80+110i and y from 40 to 80, so a click at 50+110i,60
    // lands in the middle of button i.
    open();
    resized(480, 120, 480, 120, 1.0);
    constexpr int kButtons = 4;
    int clicks[kButtons] = {};
    on_frame = [&](UiContext&, WindowQueue&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(480, 120));
        ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kButtons; ++i) {
            ImGui::SetCursorScreenPos(ImVec2(20.0f + 110.0f * i, 40.0f));
            ImGui::PushID(i);
            if (ImGui::Button("b", ImVec2(60, 40))) ++clicks[i];
            ImGui::PopID();
        }
        ImGui::End();
    };
    draw_frame(*window);
    // One click is a motion, a press and a release at the same place, in that order.
    auto sdl_click = [](int x, int y) {
        std::vector<SDL_Event> batch(3);
        batch[0].type = SDL_MOUSEMOTION;
        batch[0].motion.x = x;
        batch[0].motion.y = y;
        for (int i : {1, 2}) {
            batch[i].type = i == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            batch[i].button.button = SDL_BUTTON_LEFT;
            batch[i].button.x = x;
            batch[i].button.y = y;
        }
        return batch;
    };
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<SDL_Event> batch;
        for (int i = 0; i < kButtons; ++i) {
            const auto click = sdl_click(50 + 110 * i, 60);
            batch.insert(batch.end(), click.begin(), click.end());
        }
        for (const WindowEvent& e : translate_sdl_events(batch, 1.0f)) handle_event(*window, e);
        draw_frame(*window);
    }
    // Further passes work off the input held in `deferred`. The loop stops after 1000 passes, so a
    // queue that never empties makes the test fail instead of hang.
    for (int i = 0; i < 1000 && !window->ui->deferred.empty(); ++i) draw_frame(*window);
    draw_frame(*window);
    EXPECT_THAT(clicks, ::testing::Each(kRounds));
}

// Ctrl and shift go down, then focus is lost. The key pressed afterwards must arrive with no
// modifiers and produce its text event.
TEST_F(BridgeTest, FocusLossReleasesHeldModifiers) {
    open();
    handle_event(*window,
                 key_event(PhysicalKey::ControlLeft, LogicalKey::key(NamedKey::Control), true));
    handle_event(*window,
                 key_event(PhysicalKey::ShiftLeft, LogicalKey::key(NamedKey::Shift), true));
    handle_event(*window, WinFocus{false});
    drain(*window);
    // The releases happened in another window; typing here is plain again.
    handle_event(*window, key_event(PhysicalKey::Other, LogicalKey::character("c"), true));
    EXPECT_THAT(drain(*window), ElementsAre(key(GuiKey::C, "down"), "text c"));
}

// The GUI is marked as wanting the keyboard, so only the capture policy decides the status of each
// key.
TEST_F(BridgeTest, KeyCapturePolicyDecidesWhichKeysAreHandled) {
    open();
    window->gui_wants_keyboard = true;
    const WinKey tab = key_event(PhysicalKey::Other, LogicalKey::key(NamedKey::Tab), true);
    const WinKey a = key_event(PhysicalKey::Other, LogicalKey::character("a"), true);
    struct Case {
        KeyCaptureKind kind;
        EventStatus tab, a;
    } cases[] = {
        {KeyCaptureKind::All, EventStatus::Handled, EventStatus::Handled},
        {KeyCaptureKind::Nothing, EventStatus::Ignored, EventStatus::Ignored},
        {KeyCaptureKind::Only, EventStatus::Handled, EventStatus::Ignored},
        {KeyCaptureKind::Except, EventStatus::Ignored, EventStatus::Handled},
    };
    // Every kind is tried with the list {"Tab"}: Only handles Tab alone, and Except handles
    // everything but Tab.
    for (const Case& c : cases) {
        window->key_capture = {c.kind, {"Tab"}};
        EXPECT_EQ(handle_event(*window, tab), c.tab) << int(c.kind);
        EXPECT_EQ(handle_event(*window, a), c.a) << int(c.kind);
    }
    // The events reach the GUI whatever the status.
    EXPECT_EQ(drain(*window).size(), 4u * 3u);
    // The default capture is All, yet "a" is ignored once the GUI does not want the keyboard; a
    // focus event is handled either way.
    window->key_capture = {};
    window->gui_wants_keyboard = false;
    EXPECT_EQ(handle_event(*window, a), EventStatus::Ignored);
    EXPECT_EQ(handle_event(*window, WinFocus{true}), EventStatus::Handled);
}

// Only lowercase letters, digits and space map to keys, and the first character decides ("zebra"
// gives Z). Uppercase, punctuation, empty text and unmapped named keys give none.
TEST(TranslateKey, MapsNamedKeysDigitsLowerCaseLettersAndSpace) {
    struct Case {
        LogicalKey in;
        std::optional<GuiKey> out;
    } cases[] = {
        {LogicalKey::key(NamedKey::ArrowDown), GuiKey::ArrowDown},
        {LogicalKey::key(NamedKey::ArrowLeft), GuiKey::ArrowLeft},
        {LogicalKey::key(NamedKey::ArrowRight), GuiKey::ArrowRight},
        {LogicalKey::key(NamedKey::ArrowUp), GuiKey::ArrowUp},
        {LogicalKey::key(NamedKey::Escape), GuiKey::Escape},
        {LogicalKey::key(NamedKey::Tab), GuiKey::Tab},
        {LogicalKey::key(NamedKey::Backspace), GuiKey::Backspace},
        {LogicalKey::key(NamedKey::Enter), GuiKey::Enter},
        {LogicalKey::key(NamedKey::Insert), GuiKey::Insert},
        {LogicalKey::key(NamedKey::Delete), GuiKey::Delete},
        {LogicalKey::key(NamedKey::Home), GuiKey::Home},
        {LogicalKey::key(NamedKey::End), GuiKey::End},
        {LogicalKey::key(NamedKey::PageUp), GuiKey::PageUp},
        {LogicalKey::key(NamedKey::PageDown), GuiKey::PageDown},
        {LogicalKey::character(" "), GuiKey::Space},
        {LogicalKey::character("0"), GuiKey::Num0},
        {LogicalKey::character("9"), GuiKey::Num9},
        {LogicalKey::character("a"), GuiKey::A},
        {LogicalKey::character("z"), GuiKey::Z},
        {LogicalKey::character("zebra"), GuiKey::Z},
        {LogicalKey::character("Z"), std::nullopt},
        {LogicalKey::character("-"), std::nullopt},
        {LogicalKey::character(""), std::nullopt},
        {LogicalKey::key(NamedKey::F5), std::nullopt},
        {LogicalKey::key(NamedKey::Shift), std::nullopt},
    };
    for (const Case& c : cases) {
        // On failure the message shows the named key as its value (or -1 when there is none) and
        // the text.
        EXPECT_EQ(translate_key(c.in), c.out) << (c.in.named ? int(*c.in.named) : -1) << c.in.text;
    }
}

// The callback asks for 1650x1110 pixels at zoom 1.5. The window library is asked for 1650/1.5 by
// 1110/1.5, that is 1100x740. `physical_size` stays 1100x740 because the queued size is only a
// request.
TEST_F(BridgeTest, QueuedResizeDividesByTheZoom) {
    open();
    resized(1100, 740, 1100, 740, 1.0);
    on_frame = [](UiContext& c, WindowQueue& q) {
        c.zoom = 1.5f;
        q.physical_size = {1650, 1110};
    };
    draw_frame(*window);
    EXPECT_THAT(ops.calls, ElementsAre("resize 1100x740"));
    EXPECT_EQ(window->physical_size, (std::pair<std::uint32_t, std::uint32_t>{1100, 740}));
}

// A 0x0 inner size is raised to 1x1. The two commands are carried out in the order they were sent.
TEST_F(BridgeTest, InnerSizeCommandsResizeToAtLeastOnePixel) {
    open();
    on_frame = [](UiContext& c, WindowQueue&) {
        ui_send_viewport(c, ViewportInnerSize{0, 0});
        ui_send_viewport(c, ViewportInnerSize{800, 600});
    };
    draw_frame(*window);
    EXPECT_THAT(ops.calls, ElementsAre("resize 1x1", "resize 800x600"));
}

// The queue writes straight into the window's `close_requested`, so the flag is cleared by hand
// before the second pass. The second close then comes only from the command.
TEST_F(BridgeTest, CloseRequestAndCloseCommandCloseTheWindow) {
    open();
    on_frame = [](UiContext&, WindowQueue& q) { q.close_requested = true; };
    draw_frame(*window);
    EXPECT_THAT(ops.calls, ElementsAre("close"));
    window->close_requested = false;
    on_frame = [](UiContext& c, WindowQueue&) { ui_send_viewport(c, ViewportClose{}); };
    draw_frame(*window);
    EXPECT_THAT(ops.calls, ElementsAre("close", "close"));
}

TEST_F(BridgeTest, ResizeTraceWhenDebugIsSet) {
    // The variable is set with an empty value, and the trace still appears: having it set is
    // enough.
    setenv("OSTREL_RESIZE_DEBUG", "", 1);
    open();
    ::testing::internal::CaptureStderr();
    resized(1100, 740, 1100, 740, 1.0);
    on_frame = [](UiContext& c, WindowQueue& q) {
        c.zoom = 1.5f;
        q.physical_size = {1650, 1110};
        ui_send_viewport(c, ViewportInnerSize{1100, 740});
    };
    draw_frame(*window);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Unset at once, so no later test in the process traces.
    unsetenv("OSTREL_RESIZE_DEBUG");
    EXPECT_THAT(err,
                ::testing::HasSubstr("[resize-debug] window-resized: logical 1100x740 physical "
                                     "1100x740 scale 1\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("[resize-debug] viewport-inner-size: 1100x740\n"));
    EXPECT_THAT(err,
                ::testing::HasSubstr("[resize-debug] queue-resize: physical 1100x740 ppp_field 1"));
    EXPECT_THAT(err, ::testing::HasSubstr(" zoom 1.5 -> logical 1100x740\n"));
}

// The window library hears of a cursor when it changes, the grab cursor
// (which the toolkit lacks) among them.
TEST_F(BridgeTest, CursorChangesReachTheWindowLibrary) {
    // The first wanted cursor is Arrow, the window's starting shape, and a repeated Grab changes
    // nothing. Neither produces a call, so five changes give five calls.
    open();
    ImGuiMouseCursor wanted = ImGuiMouseCursor_Arrow;
    on_frame = [&](UiContext&, WindowQueue&) { ImGui::SetMouseCursor(wanted); };
    auto call = [](CursorShape s) { return fmt::format("cursor {}", int(s)); };
    for (ImGuiMouseCursor c : std::initializer_list<ImGuiMouseCursor>{
             kGrabCursor, kGrabCursor, ImGuiMouseCursor_Hand, ImGuiMouseCursor_TextInput,
             kGrabCursor, ImGuiMouseCursor_Arrow}) {
        wanted = c;
        draw_frame(*window);
    }
    EXPECT_THAT(ops.calls, ElementsAre(call(CursorShape::Grab), call(CursorShape::Hand),
                                       call(CursorShape::Text), call(CursorShape::Grab),
                                       call(CursorShape::Arrow)));
}

// Traced: with no request nothing is pending; 0.5 s at t0 sets t0+500ms; a new 0.5 s request at
// t0+100ms replaces it with t0+600ms; at t0+600ms the repaint is due and the instant is cleared;
// delay 0 is due at once; 1e300 leaves nothing pending.
TEST(RepaintDue, FollowsTheRequestedDelays) {
    using namespace std::chrono_literals;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    std::optional<Clock::time_point> next;
    EXPECT_FALSE(repaint_due(next, t0, kNoRepaint));
    EXPECT_FALSE(next.has_value());
    EXPECT_FALSE(repaint_due(next, t0, 0.5));
    EXPECT_EQ(next, t0 + 500ms);
    // A later tick before the instant replaces it with its own request.
    EXPECT_FALSE(repaint_due(next, t0 + 100ms, 0.5));
    EXPECT_EQ(next, t0 + 600ms);
    EXPECT_FALSE(repaint_due(next, t0 + 200ms, kNoRepaint));
    EXPECT_EQ(next, t0 + 600ms);
    EXPECT_TRUE(repaint_due(next, t0 + 600ms, kNoRepaint));
    EXPECT_FALSE(next.has_value());
    EXPECT_TRUE(repaint_due(next, t0 + 700ms, 0.0));
    EXPECT_FALSE(repaint_due(next, t0 + 800ms, 1e300));
    EXPECT_FALSE(next.has_value());
}

// The resize makes the first pass paint. The pass after it registers a texture but nothing asks
// for a paint, so the texture waits in `unpainted_textures` until the exposure forces one.
TEST_F(BridgeTest, TexturesOfUnpaintedPassesReachTheNextPaint) {
    open();
    resized(100, 80, 100, 80, 1.0);
    draw_frame(*window);  // paints: the resize asked for it
    const auto painted = window->renderer->frames_painted;
    std::uint64_t id = 0;
    on_frame = [&](UiContext& c, WindowQueue&) {
        id = texture_register(c.textures, ColorImage{1, 1, {1, 2, 3, 4}});
        // Clearing itself makes the callback register exactly one texture.
        on_frame = nullptr;
    };
    draw_frame(*window);  // nothing asks for a repaint
    ASSERT_EQ(window->renderer->frames_painted, painted);
    EXPECT_FALSE(window->renderer->textures.contains(id));
    handle_event(*window, WinExposed{});
    draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted + 1);
    EXPECT_TRUE(window->renderer->textures.contains(id));
}

// What the spectrogram does in every pass: one new column at a moving
// position of its texture, the whole texture drawn one texel per pixel.
// `written` is the texture as the writer left it.
struct ColumnWriter {
    // The texture is 512x256 RGBA. `written` starts all 255 and mirrors every column update, so it
    // is the picture a paint should show.
    static constexpr std::uint32_t kWidth = 512, kHeight = 256;
    std::uint64_t id = 0;
    std::uint32_t pass = 0;
    ColorImage written{kWidth, kHeight, std::vector<std::uint8_t>(kWidth* kHeight * 4, 255)};

    void operator()(UiContext& c, WindowQueue&) {
        // The texture is registered in the first pass only. Nearest filtering with one texel per
        // pixel lets a pixel read-back match `written` exactly.
        if (!id) id = texture_register(c.textures, written, TextureFilter::Nearest);
        // The column wraps around: pass 512 writes column 0 again.
        const std::uint32_t x = pass % kWidth;
        ColorImage column{1, kHeight, std::vector<std::uint8_t>(kHeight * 4, 255)};
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            // Only the first byte of each texel changes, and its value wraps within 0..255.
            column.rgba[y * 4] = std::uint8_t(pass * 7 + y);
            written.rgba[(y * kWidth + x) * 4] = column.rgba[y * 4];
        }
        texture_update(c.textures, id, x, 0, std::move(column), TextureFilter::Nearest);
        ++pass;
        ImGui::GetBackgroundDrawList()->AddImage(texture_im_id(id), ImVec2(0, 0),
                                                 ImVec2(float(kWidth), float(kHeight)));
    }
};

// Returns null if the window cannot be created. The resize followed by one pass paints, so later
// frame counts start from a painted window.
std::unique_ptr<EditorWindow> offscreen_window(WindowOps& ops, ColumnWriter& writer) {
    EditorWindowOptions options;
    options.logical_width = ColumnWriter::kWidth;
    options.logical_height = ColumnWriter::kHeight;
    options.graphics.dithering = false;
    auto w = editor_window_new(ops, Offscreen{}, options, nullptr, std::ref(writer));
    if (!w.ok()) return nullptr;
    auto window = std::move(w).value();
    handle_event(*window, WinResized{{float(ColumnWriter::kWidth), float(ColumnWriter::kHeight)},
                                     ColumnWriter::kWidth,
                                     ColumnWriter::kHeight,
                                     1.0});
    draw_frame(*window);  // the resize paints
    return window;
}

// The exposure makes the next pass paint.
void paint(EditorWindow& w) {
    handle_event(w, WinExposed{});
    draw_frame(w);
}

// Sums 4 bytes per texel over every texture the renderer holds. The unpainted-uploads test uses it
// as the bound for waiting uploads.
std::size_t gpu_texture_bytes(const WindowRenderer& r) {
    std::size_t bytes = 0;
    for (const auto& [id, t] : r.textures) bytes += std::size_t(t.width) * t.height * 4;
    return bytes;
}

// Ten minutes of frame ticks without a paint: the uploads that wait for the
// next paint stay within the textures' own size, and that paint shows the
// texture as it was last written.
TEST(UnpaintedUploads, TenMinutesWithoutPaintStayWithinTheTexturesSize) {
    // 40000 passes with no paint: the bytes waiting for a paint must never exceed the textures'
    // own size. `most` > 0 shows the uploads really waited.
    RecordingOps ops;
    ColumnWriter writer;
    auto window = offscreen_window(ops, writer);
    ASSERT_TRUE(window);
    const std::uint64_t painted = window->renderer->frames_painted;
    const std::size_t bound = gpu_texture_bytes(*window->renderer);
    std::size_t most = 0;
    for (int n = 0; n < 40000; ++n) {
        draw_frame(*window);
        most = std::max(most, pending_textures_bytes(window->unpainted_textures));
    }
    ASSERT_EQ(window->renderer->frames_painted, painted);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, bound);
    // One paint must drain the waiting set and show exactly what the writer last wrote.
    paint(*window);
    EXPECT_TRUE(window->unpainted_textures.set.empty());
    EXPECT_EQ(window_renderer_read_pixels(*window->renderer), writer.written.rgba);
}

// Both windows run the same writer for 3*512+100 passes. One is never painted and the other is
// painted every pass, and after one final paint each, their pixels must match.
TEST(UnpaintedUploads, TheNextPaintShowsWhatPaintingEveryPassShows) {
    RecordingOps idle_ops, busy_ops;
    ColumnWriter idle_writer, busy_writer;
    auto idle = offscreen_window(idle_ops, idle_writer);
    auto busy = offscreen_window(busy_ops, busy_writer);
    ASSERT_TRUE(idle && busy);
    const std::uint64_t idle_painted = idle->renderer->frames_painted;
    // Long enough to wrap around the texture three times.
    for (std::uint32_t n = 0; n < 3 * ColumnWriter::kWidth + 100; ++n) {
        draw_frame(*idle);
        paint(*busy);
    }
    ASSERT_EQ(idle->renderer->frames_painted, idle_painted);
    paint(*idle);
    paint(*busy);
    EXPECT_EQ(window_renderer_read_pixels(*idle->renderer),
              window_renderer_read_pixels(*busy->renderer));
}

// Before hiding, draw_frame and paint run two passes. Then five resize-and-paint rounds run five
// more, so passes reach 7 while the painted count stays put.
TEST_F(BridgeTest, AHiddenWindowRunsItsPassesButPaintsOnlyOnceItShows) {
    open();
    resized(100, 80, 100, 80, 1.0);
    int passes = 0;
    on_frame = [&](UiContext&, WindowQueue&) {
        ++passes;
        ImGui::GetBackgroundDrawList()->AddRectFilled({10, 10}, {50, 40}, IM_COL32(200, 0, 0, 255));
    };
    draw_frame(*window);
    paint(*window);  // the same picture: painted in part
    const std::uint64_t painted = window->renderer->frames_painted;
    const std::uint64_t in_part = window->renderer->frames_painted_in_part;
    ASSERT_EQ(in_part, 1u);

    set_window_visible(*window, false);
    std::uint64_t id = 0;
    // The previous callback is copied into `draw` before `on_frame` is overwritten, so the new
    // callback still draws the rectangle and counts passes.
    on_frame = [&, draw = on_frame](UiContext& c, WindowQueue& q) {
        draw(c, q);
        if (!id) id = texture_register(c.textures, ColorImage{1, 1, {1, 2, 3, 4}});
    };
    for (int n = 0; n < 5; ++n) {
        resized(100, 80, 100, 80, 1.0);
        paint(*window);
    }
    EXPECT_EQ(passes, 2 + 5);
    EXPECT_EQ(window->renderer->frames_painted, painted);
    EXPECT_FALSE(window->renderer->textures.contains(id));

    // Showing the window again makes the very next pass paint, and the texture registered while
    // hidden reaches the renderer with it.
    set_window_visible(*window, true);
    draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted + 1);
    EXPECT_TRUE(window->renderer->textures.contains(id));
}

// Counts how often each step of the paint hook runs.
struct PrepareCounter : GpuPaintHook {
    int prepared = 0, painted = 0;
    void prepare(const ScreenDescriptor&, ResourceStore&) override { ++prepared; }
    void finish_prepare(ResourceStore&) override {}
    void paint(const PaintInfo&, const ResourceStore&) override { ++painted; }
};

// A callback may carry data for the GPU (the waterfall's new rows): an
// unpainted pass still runs its prepare step.
TEST_F(BridgeTest, PaintCallbacksOfUnpaintedPassesArePrepared) {
    open();
    resized(100, 80, 100, 80, 1.0);
    draw_frame(*window);
    const auto painted = window->renderer->frames_painted;
    auto hook = std::make_shared<PrepareCounter>();
    on_frame = [&](UiContext& c, WindowQueue&) {
        ui_add_paint_callback(c, ImGui::GetForegroundDrawList(), {0, 0}, {10, 10}, hook);
    };
    // The pass is not painted, yet the hook's prepare step runs once and its paint step never
    // does.
    draw_frame(*window);  // nothing asks for a repaint
    ASSERT_EQ(window->renderer->frames_painted, painted);
    EXPECT_EQ(hook->prepared, 1);
    EXPECT_EQ(hook->painted, 0);
}

// A pass that drew a font size not yet baked laid it out by a stand-in's
// metrics: it is not painted, and the next one, with the size baked, is. A
// size that changes in every pass cannot hold painting off for long.
TEST_F(BridgeTest, PassesLaidOutInStandInFontsAreNotPainted) {
    // Asking for size 30 first returns the body font, which is 13 in size here, and that pass is
    // not painted. The next pass gets the baked 30 and paints.
    open();
    resized(100, 80, 100, 80, 1.0);
    draw_frame(*window);
    const auto painted = window->renderer->frames_painted;
    std::vector<float> sizes;
    float asked = 30.0f;
    on_frame = [&](UiContext& c, WindowQueue&) {
        const ImFont* f = fonts_get(c.fonts, FontKey{FontFamily::proportional(), asked});
        sizes.push_back(f->FontSize * f->Scale);
    };
    handle_event(*window, WinExposed{});
    draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted);
    draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted + 1);
    EXPECT_EQ(sizes, (std::vector<float>{13, 30}));  // the body font stood in

    on_frame = [&](UiContext& c, WindowQueue&) {
        fonts_get(c.fonts, FontKey{FontFamily::proportional(), ++asked});
        ui_request_repaint(c);
    };
    // Each of these passes asks for a new size and requests a repaint. After kMaxHeldPasses held
    // passes, the next one is painted anyway.
    for (int i = 0; i < kMaxHeldPasses; ++i) draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted + 1);
    draw_frame(*window);
    EXPECT_EQ(window->renderer->frames_painted, painted + 2);
}

// With DISPLAY unset, the X11 target cannot start the GPU backend. The variable is put back before
// any assertion, so a failure does not leave it unset.
TEST(EditorWindowNew, GpuFailureStopsWithTheMessage) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    RecordingOps ops;
    auto w = editor_window_new(ops, X11Handles{}, EditorWindowOptions{}, nullptr, nullptr);
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_FALSE(w.ok());
    EXPECT_THAT(w.error(), ::testing::StartsWith("oops! the gpu backend couldn't initialize! \n "));
}

}  // namespace
}  // namespace ostrel
