#pragma once
// Runs the GUI toolkit inside the editor's window: turns window events into
// GUI input (in points, taking the scale factor and the zoom into account),
// runs one GUI pass per frame tick, carries out what the pass asked for
// (close, resizes, clipboard, links, cursor) and paints when a repaint is
// due.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "window-bridge/gui_events.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"
#include "window-bridge/window_events.hpp"

namespace ostrel {

using Clock = std::chrono::steady_clock;

// What the open and per-frame callbacks may change besides the GUI.
struct WindowQueue {
    std::array<float, 4>& clear_color;
    bool& close_requested;
    // Writing a new physical size asks for a resize (carried out after the
    // pass).
    std::pair<std::uint32_t, std::uint32_t>& physical_size;
};

using WindowCallback = std::function<void(UiContext&, WindowQueue&)>;

// `Nothing` rather than None, which X11 defines as a macro.
enum class KeyCaptureKind { All, Nothing, Only, Except };

// Which key events the window reports as handled.
struct KeyCapture {
    KeyCaptureKind kind = KeyCaptureKind::All;
    std::vector<std::string> keys;  // key texts or named-key names
};

struct EditorWindowOptions {
    std::optional<float> fixed_scale;  // none: the system's factor
    double logical_width = 0, logical_height = 0;
    WindowGraphicsOptions graphics;
    KeyCapture key_capture;
};

enum class EventStatus { Handled, Ignored };

struct EditorWindow {
    GuiInput input;
    Modifiers modifiers;
    UiContext* ui = nullptr;
    WindowCallback open_callback, frame_callback;
    std::unique_ptr<WindowRenderer> renderer;
    RenderTarget target;
    WindowOps* ops = nullptr;
    std::unique_ptr<Clipboard> clipboard;
    Clock::time_point created;
    std::pair<std::uint32_t, std::uint32_t> physical_size{0, 0};
    float ppp_field = 1.0f;
    float points_per_pixel = 1.0f;
    std::array<float, 4> clear_color{0, 0, 0, 1};
    bool close_requested = false;
    CursorShape cursor = CursorShape::Arrow;
    bool pointer_known = false;
    ImVec2 pointer;  // points
    std::optional<Clock::time_point> next_repaint;
    std::optional<float> fixed_scale;
    KeyCapture key_capture;
    // Whether the last pass wanted the pointer and the keyboard.
    bool gui_wants_pointer = false, gui_wants_keyboard = false;
    // Whether anyone can see the window (see set_window_visible).
    bool visible = true;
    // Whether a frame has reached the screen; the first one is logged, a
    // marker for whoever waits for the window to show.
    bool painted = false;
    // Texture changes of passes that were not painted wait for the next
    // paint, bounded (see pending_textures.hpp).
    TexturesDelta unpainted_textures;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

    EditorWindow() = default;
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    ~EditorWindow();
};

// On a renderer failure the error is logged and the returned text is the
// message the editor window stops with.
Result<std::unique_ptr<EditorWindow>, std::string> editor_window_new(
    WindowOps& ops, RenderTarget target, const EditorWindowOptions& options,
    WindowCallback open_callback, WindowCallback frame_callback);

EventStatus handle_event(EditorWindow& w, const WindowEvent& event);

void draw_frame(EditorWindow& w);

// Whether anyone can see the window. While nobody can, each tick still runs
// its GUI pass and carries out its output, so the panels stay current, but
// nothing is painted; the first tick after the window shows again paints
// all of it.
void set_window_visible(EditorWindow& w, bool visible);

std::optional<GuiKey> translate_key(const LogicalKey& key);

// The repaint decision of one tick: whether to paint now, updating the next
// repaint instant from the pass's requested delay (seconds; infinite for
// none).
bool repaint_due(std::optional<Clock::time_point>& next, Clock::time_point now, double delay);

}  // namespace ostrel
