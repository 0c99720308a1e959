/*
 * Connects a platform window to the immediate-mode UI. handle_event turns window events into
 * queued toolkit input: it converts pixels to points by scale and zoom, tracks modifiers and
 * clipboard shortcuts, and reports whether the UI took each event. draw_frame runs one UI pass
 * over that input and carries out the pass's close, resize, clipboard, URL and cursor requests. It
 * paints only while the window is visible and a repaint is due, and keeps unpainted texture
 * changes for the next painted frame. editor_window_new builds the renderer and UI context and
 * runs the open callback before any frame.
 */
#include "window-bridge/editor_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "common/saturate.hpp"
#include "framework/logger.hpp"
#include "window-bridge/pending_textures.hpp"
#include "window-bridge/url_opener.hpp"

namespace ostrel {
namespace {

// Looked up on first use and kept.
const auto& log() {
    static const auto kLogger = fw::log_target("window");
    return kLogger;
}

// Checked on every call, so the variable is read each time a trace could be written.
bool resize_debug() { return std::getenv("OSTREL_RESIZE_DEBUG") != nullptr; }

void trace(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

std::uint32_t round_u32(double v) { return saturating_round<std::uint32_t>(v); }

// Points are pixels times points_per_pixel divided by zoom. For example, 1600 pixels at scale 2
// and zoom 1 give 800 points, and at zoom 2 they give 400.
ImVec2 screen_points(const EditorWindow& w) {
    const float k = w.points_per_pixel / w.ui->zoom;
    return ImVec2(static_cast<float>(w.physical_size.first) * k,
                  static_cast<float>(w.physical_size.second) * k);
}

// Called on each resize and before each pass, so the screen size follows changes to both scale and
// zoom.
void set_screen(EditorWindow& w) {
    w.input.screen_size = screen_points(w);
    w.input.viewport.native_pixels_per_point = w.ppp_field;
    w.input.viewport.inner_size = w.input.screen_size;
}

void push(EditorWindow& w, GuiEvent e) { w.input.events.push_back(std::move(e)); }

// A change travels in the queue, so that the toolkit sees each key and
// button with the modifiers held when it happened.
void set_modifiers(EditorWindow& w, Modifiers m) {
    // Leaves the queue alone when nothing changed.
    if (m == w.modifiers) return;
    w.modifiers = m;
    push(w, EvModifiers{m});
}

// Pointer events update alt, shift and command (from Control); the ctrl
// flag follows only the Control keys themselves.
void pointer_modifiers(EditorWindow& w, WindowModifiers m) {
    set_modifiers(w,
                  {.alt = m.alt, .ctrl = w.modifiers.ctrl, .shift = m.shift, .command = m.control});
}

// Uses gui_wants_pointer, which the last pass in draw_frame set.
EventStatus pointer_status(const EditorWindow& w) {
    return w.gui_wants_pointer ? EventStatus::Handled : EventStatus::Ignored;
}

// Indexed by the enumerator's value, so the array must keep NamedKey's order. The names are
// matched against the key_capture lists.
const char* named_key_name(NamedKey k) {
    static constexpr const char* kNames[] = {
        "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Escape", "Tab",    "Backspace",
        "Enter",     "Insert",    "Delete",     "Home",    "End",    "PageUp", "PageDown",
        "Alt",       "Control",   "Shift",      "Super",   "F1",     "F2",     "F3",
        "F4",        "F5",        "F6",         "F7",      "F8",     "F9",     "F10",
        "F11",       "F12",       "Other"};
    return kNames[static_cast<int>(k)];
}

// Only a named key is looked up by its name; any other key uses its text, such as "a". A claim is
// still Handled only while the UI wants the keyboard. Nothing never claims a key, Only claims
// listed keys, Except claims every key not listed, and All claims every key.
EventStatus key_status(const EditorWindow& w, const LogicalKey& key) {
    const std::string text = key.named ? named_key_name(*key.named) : key.text;
    const auto& list = w.key_capture.keys;
    const bool listed = std::find(list.begin(), list.end(), text) != list.end();
    switch (w.key_capture.kind) {
        case KeyCaptureKind::Nothing:
            return EventStatus::Ignored;
        case KeyCaptureKind::Only:
            if (!listed) return EventStatus::Ignored;
            break;
        case KeyCaptureKind::Except:
            if (listed) return EventStatus::Ignored;
            break;
        case KeyCaptureKind::All:
            break;
    }
    return w.gui_wants_keyboard ? EventStatus::Handled : EventStatus::Ignored;
}

// The toolkit's text fields paste the text of the last paste shortcut: a
// read that fails leaves them nothing to paste, not an earlier text.
void paste(EditorWindow& w) {
    // Without a clipboard a paste shortcut queues nothing.
    if (!w.clipboard) return;
    auto text = w.clipboard->text();
    if (!text) log()->error("Paste error: {}", text.error());
    push(w, EvPaste{text ? std::move(text).value() : std::string()});
}

// The toolkit's text fields also paste on Shift+Insert.
bool shift_insert(const EditorWindow& w, const LogicalKey& key) {
    const Modifiers& m = w.modifiers;
    return key.named == NamedKey::Insert && m.shift && !m.ctrl && !m.alt;
}

void on_key(EditorWindow& w, const WinKey& k) {
    // The new modifier state is queued before the key event, so the key carries it. Control sets
    // both ctrl and command.
    Modifiers m = w.modifiers;
    switch (k.physical) {
        case PhysicalKey::AltLeft:
        case PhysicalKey::AltRight:
            m.alt = k.pressed;
            break;
        case PhysicalKey::ControlLeft:
        case PhysicalKey::ControlRight:
            m.ctrl = k.pressed;
            m.command = k.pressed;
            break;
        case PhysicalKey::ShiftLeft:
        case PhysicalKey::ShiftRight:
            m.shift = k.pressed;
            break;
        default:
            break;
    }
    set_modifiers(w, m);
    // A key that translate_key cannot map still updates modifiers and shortcuts but queues no key
    // event.
    if (auto key = translate_key(k.logical)) push(w, EvKey{*key, k.pressed, k.repeat, w.modifiers});
    // Shortcuts and typed text act on presses only.
    if (!k.pressed) return;
    const bool command = w.modifiers.command;
    if (command && k.physical == PhysicalKey::KeyC) {
        push(w, EvCopy{});
    } else if (command && k.physical == PhysicalKey::KeyX) {
        push(w, EvCut{});
    } else if ((command && k.physical == PhysicalKey::KeyV) || shift_insert(w, k.logical)) {
        paste(w);
    } else if (!k.logical.named && !command && !w.modifiers.ctrl) {
        push(w, EvText{k.logical.text});
    }
}

void on_resize(EditorWindow& w, const WinResized& r) {
    if (resize_debug()) {
        trace(fmt::format("[resize-debug] window-resized: logical {}x{} physical {}x{} scale {}\n",
                          r.logical.x, r.logical.y, r.physical_width, r.physical_height, r.scale));
    }
    // A fixed scale overrides the scale the platform reports.
    w.ppp_field = w.fixed_scale ? *w.fixed_scale : static_cast<float>(r.scale);
    w.points_per_pixel = 1.0f / w.ppp_field;
    w.physical_size = {r.physical_width, r.physical_height};
    set_screen(w);
    // Makes the next frame's repaint due at once.
    w.next_repaint = w.now();
}

// Any toolkit cursor not listed here shows as an arrow.
CursorShape cursor_shape(ImGuiMouseCursor c) {
    switch (c) {
        case ImGuiMouseCursor_None:
            return CursorShape::Hidden;
        case ImGuiMouseCursor_TextInput:
            return CursorShape::Text;
        case ImGuiMouseCursor_ResizeAll:
            return CursorShape::Move;
        case ImGuiMouseCursor_ResizeNS:
            return CursorShape::ResizeNs;
        case ImGuiMouseCursor_ResizeEW:
            return CursorShape::ResizeEw;
        case ImGuiMouseCursor_ResizeNESW:
            return CursorShape::ResizeNesw;
        case ImGuiMouseCursor_ResizeNWSE:
            return CursorShape::ResizeNwse;
        case ImGuiMouseCursor_Hand:
            return CursorShape::Hand;
        case ImGuiMouseCursor_NotAllowed:
            return CursorShape::NotAllowed;
        case kGrabCursor:
            return CursorShape::Grab;
        default:
            return CursorShape::Arrow;
    }
}

// The first function gives a texture's size in bytes at 4 per texel, such as 512 x 512 giving
// 1048576, or 0 for an unknown id. The second function uploads the sets.
TextureUploader uploader(WindowRenderer& r) {
    return {[&r](std::uint64_t id) -> std::size_t {
                const auto t = r.textures.find(id);
                return t == r.textures.end() ? 0
                                             : std::size_t(t->second.width) * t->second.height * 4;
            },
            [&r](const std::vector<TextureSet>& sets) { window_renderer_upload(r, sets); }};
}

// No window is asked for that the renderer could not paint.
double largest_logical(const EditorWindow& w) {
    // The renderer's limit in pixels times points per pixel gives the largest logical size, never
    // below 1. For example, 8192 pixels at 0.5 points per pixel allow 4096. A limit of 0 means
    // none is known, and 1e9 is used.
    const std::uint32_t most = window_renderer_max_size(*w.renderer);
    return most == 0 ? 1e9 : std::max(1.0, most * double(w.points_per_pixel));
}

// Every command that is not a close is read as an inner size, with width and height each clamped
// from 1 to the largest logical size.
void carry_out_viewport(EditorWindow& w, const std::vector<ViewportCommand>& commands) {
    for (const ViewportCommand& c : commands) {
        if (std::holds_alternative<ViewportClose>(c)) {
            w.ops->close();
            continue;
        }
        const auto& s = std::get<ViewportInnerSize>(c);
        if (resize_debug()) {
            trace(fmt::format("[resize-debug] viewport-inner-size: {}x{}\n", s.width, s.height));
        }
        const double most = largest_logical(w);
        w.ops->resize(std::clamp(double(s.width), 1.0, most),
                      std::clamp(double(s.height), 1.0, most));
    }
}

// Divides the size that a callback set by zoom, clamps it to 1 through the renderer's limit,
// stores it, and then asks for it in logical units. For example, 1600 pixels at zoom 2 give 800,
// which is 400 logical at 0.5 points per pixel.
void queued_resize(EditorWindow& w, float zoom) {
    const std::uint32_t most = window_renderer_max_size(*w.renderer);
    const std::uint32_t width = std::clamp(round_u32(w.physical_size.first / double(zoom)), 1u,
                                           most == 0 ? UINT32_MAX : most);
    const std::uint32_t height = std::clamp(round_u32(w.physical_size.second / double(zoom)), 1u,
                                            most == 0 ? UINT32_MAX : most);
    w.physical_size = {width, height};
    const double lw = width * double(w.points_per_pixel), lh = height * double(w.points_per_pixel);
    if (resize_debug()) {
        trace(fmt::format(
            "[resize-debug] queue-resize: physical {}x{} ppp_field {} context-ppp {} zoom {} -> "
            "logical {}x{}\n",
            width, height, w.ppp_field, ui_pixels_per_point(*w.ui), zoom, lw, lh));
    }
    w.ops->resize(lw, lh);
}

// Without a clipboard, copies are dropped. Store and open failures are only logged.
void carry_out_output(EditorWindow& w, const std::vector<OutputCommand>& commands) {
    for (const OutputCommand& c : commands) {
        if (const auto* copy = std::get_if<CopyText>(&c)) {
            if (!w.clipboard) continue;
            if (auto r = w.clipboard->store(copy->text); !r) {
                log()->error("Copy/Cut error: {}", r.error());
            }
        } else if (const auto* url = std::get_if<OpenUrl>(&c)) {
            if (auto r = open_url(url->url); !r) log()->error("Open error: {}", r.error());
        }
    }
}

}  // namespace

// The renderer is released before the UI context is freed.
EditorWindow::~EditorWindow() {
    renderer.reset();
    ui_context_free(ui);
}

// Named keys after PageDown map to nothing.
std::optional<GuiKey> translate_key(const LogicalKey& key) {
    if (key.named) {
        switch (*key.named) {
            case NamedKey::ArrowDown:
                return GuiKey::ArrowDown;
            case NamedKey::ArrowLeft:
                return GuiKey::ArrowLeft;
            case NamedKey::ArrowRight:
                return GuiKey::ArrowRight;
            case NamedKey::ArrowUp:
                return GuiKey::ArrowUp;
            case NamedKey::Escape:
                return GuiKey::Escape;
            case NamedKey::Tab:
                return GuiKey::Tab;
            case NamedKey::Backspace:
                return GuiKey::Backspace;
            case NamedKey::Enter:
                return GuiKey::Enter;
            case NamedKey::Insert:
                return GuiKey::Insert;
            case NamedKey::Delete:
                return GuiKey::Delete;
            case NamedKey::Home:
                return GuiKey::Home;
            case NamedKey::End:
                return GuiKey::End;
            case NamedKey::PageUp:
                return GuiKey::PageUp;
            case NamedKey::PageDown:
                return GuiKey::PageDown;
            default:
                return std::nullopt;
        }
    }
    // Only the first character counts: a space, a digit or a lowercase letter. This relies on Num0
    // to Num9 and A to Z being consecutive in GuiKey, so "A" maps to nothing.
    if (key.text.empty()) return std::nullopt;
    const char c = key.text[0];
    if (c == ' ') return GuiKey::Space;
    if (c >= '0' && c <= '9') return static_cast<GuiKey>(int(GuiKey::Num0) + (c - '0'));
    if (c >= 'a' && c <= 'z') return static_cast<GuiKey>(int(GuiKey::A) + (c - 'a'));
    return std::nullopt;
}

// A scheduled time that has come makes the repaint due and is cleared. A delay of 0 is due at
// once. A positive delay below 1e9 replaces any scheduled time with now plus the delay and returns
// false. A negative or larger delay leaves the schedule as it was. For example, a delay of 0.5 s
// sets the time half a second on, and the first frame after it returns true.
bool repaint_due(std::optional<Clock::time_point>& next, Clock::time_point now, double delay) {
    if (next && now >= *next) {
        next.reset();
        return true;
    }
    if (delay == 0.0) {
        next.reset();
        return true;
    }
    // Beyond this a delay means "no repaint wanted".
    constexpr double kLongest = 1e9;
    if (delay > 0.0 && delay < kLongest) {
        next =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    }
    return false;
}

Result<std::unique_ptr<EditorWindow>, std::string> editor_window_new(
    WindowOps& ops, RenderTarget target, const EditorWindowOptions& options,
    WindowCallback open_callback, WindowCallback frame_callback) {
    auto renderer = window_renderer_new(target, options.graphics);
    // On failure the error is logged and returned, and no window is made.
    if (!renderer) {
        log()->error("gpu backend failed to initialize: \n {}", renderer.error());
        return Err{"oops! the gpu backend couldn't initialize! \n " + renderer.error()};
    }
    auto w = std::make_unique<EditorWindow>();
    w->renderer = std::move(renderer).value();
    w->target = target;
    w->ops = &ops;
    w->ui = ui_context_new();
    w->open_callback = std::move(open_callback);
    w->frame_callback = std::move(frame_callback);
    w->fixed_scale = options.fixed_scale;
    w->key_capture = options.key_capture;
    // Without a fixed scale the window starts at 1 until the first resize event reports the real
    // scale.
    const float scale = options.fixed_scale.value_or(1.0f);
    w->ppp_field = scale;
    w->input.screen_size = ImVec2(float(options.logical_width), float(options.logical_height));
    w->input.predicted_dt = 1.0f / 60.0f;
    w->input.viewport = {scale, w->input.screen_size, false};
    // For example, 800 x 600 logical at scale 1.5 gives 1200 x 900 pixels.
    w->physical_size = {round_u32(options.logical_width * scale),
                        round_u32(options.logical_height * scale)};

    // Saved so that a size change made by the open callback through the queue can be noticed
    // afterwards.
    const auto physical_before = w->physical_size;
    ui_make_current(w->ui);
    // The queue is built on the window's own clear colour, close flag and physical size.
    WindowQueue queue{w->clear_color, w->close_requested, w->physical_size};
    if (w->open_callback) w->open_callback(*w->ui, queue);
    w->points_per_pixel = 1.0f / scale;
    // A size set by the callback is in pixels and is requested from the window in logical units.
    if (w->physical_size != physical_before) {
        ops.resize(w->physical_size.first * double(w->points_per_pixel),
                   w->physical_size.second * double(w->points_per_pixel));
    }
    auto clipboard = ops.open_clipboard();
    // A window without a clipboard still opens; copy and paste then do nothing.
    if (clipboard) {
        w->clipboard = std::move(clipboard).value();
    } else {
        log()->error("Failed to initialize clipboard: {}", clipboard.error());
    }
    // The origin of input.time.
    w->created = w->now();
    return w;
}

EventStatus handle_event(EditorWindow& w, const WindowEvent& event) {
    // Pointer positions are divided by zoom, so 300 at zoom 1.5 gives 200 points.
    const float zoom = w.ui->zoom;
    if (const auto* e = std::get_if<WinPointerMoved>(&event)) {
        pointer_modifiers(w, e->modifiers);
        w.pointer_known = true;
        w.pointer = ImVec2(e->position.x / zoom, e->position.y / zoom);
        push(w, EvPointerMoved{w.pointer});
        return pointer_status(w);
    }
    if (const auto* e = std::get_if<WinButton>(&event)) {
        // A press in an unfocused window asks for focus.
        if (e->pressed && !w.input.viewport.focused) w.ops->focus();
        pointer_modifiers(w, e->modifiers);
        // A button is not queued before any motion gave a position, nor when it is not left, right
        // or middle.
        if (w.pointer_known && e->button != MouseButton::Other) {
            const auto button = e->button == MouseButton::Left    ? PointerButton::Primary
                                : e->button == MouseButton::Right ? PointerButton::Secondary
                                                                  : PointerButton::Middle;
            push(w, EvPointerButton{w.pointer, button, e->pressed, w.modifiers});
        }
        return pointer_status(w);
    }
    if (const auto* e = std::get_if<WinWheel>(&event)) {
        pointer_modifiers(w, e->modifiers);
        // Line deltas pass unchanged, while pixel deltas become points. For example, 120 pixels at
        // 0.5 points per pixel and zoom 1 give 60.
        const float k = e->in_lines ? 1.0f : w.points_per_pixel / zoom;
        push(w, EvWheel{e->in_lines ? WheelUnit::Line : WheelUnit::Point,
                        ImVec2(e->delta.x * k, e->delta.y * k), w.modifiers});
        return pointer_status(w);
    }
    if (std::holds_alternative<WinPointerEntered>(event)) return pointer_status(w);
    if (std::holds_alternative<WinPointerLeft>(event)) {
        w.pointer_known = false;
        push(w, EvPointerGone{});
        return pointer_status(w);
    }
    if (const auto* e = std::get_if<WinKey>(&event)) {
        on_key(w, *e);
        return key_status(w, e->logical);
    }
    if (const auto* e = std::get_if<WinTextInput>(&event)) {
        // Text typed while command or Control is held is taken as a shortcut, not text.
        if (!w.modifiers.command && !w.modifiers.ctrl) push(w, EvText{e->text});
        return w.gui_wants_keyboard ? EventStatus::Handled : EventStatus::Ignored;
    }
    if (const auto* e = std::get_if<WinResized>(&event)) {
        on_resize(w, *e);
        return EventStatus::Handled;
    }
    if (const auto* e = std::get_if<WinFocus>(&event)) {
        push(w, EvFocus{e->gained});
        w.input.viewport.focused = e->gained;
        // Key releases that happen elsewhere never arrive: forget held
        // modifiers rather than leave them stuck.
        if (!e->gained) set_modifiers(w, {});
        return EventStatus::Handled;
    }
    if (std::holds_alternative<WinExposed>(event)) {
        // The window's pixels must be painted again, at the next frame.
        window_renderer_pixels_lost(*w.renderer);
        w.next_repaint = w.now();
    }
    return EventStatus::Handled;
}

void draw_frame(EditorWindow& w) {
    // Seconds since the window was created.
    w.input.time = std::chrono::duration<double>(w.now() - w.created).count();
    set_screen(w);
    const auto physical_before = w.physical_size;

    // The input gathered since the last pass is handed to the pass and replaced by a fresh one.
    // The fresh one keeps the viewport, predicted frame time and current modifiers, and events
    // queued from now on go into it.
    GuiInput next;
    next.viewport = w.input.viewport;
    next.predicted_dt = w.input.predicted_dt;
    next.modifiers = w.modifiers;
    PassOutput out = ui_run_pass(*w.ui, std::exchange(w.input, std::move(next)), [&](UiContext& c) {
        WindowQueue queue{w.clear_color, w.close_requested, w.physical_size};
        if (w.frame_callback) w.frame_callback(c, queue);
    });
    // These decide handle_event's answers until the next pass.
    w.gui_wants_pointer = out.wants_pointer;
    w.gui_wants_keyboard = out.wants_keyboard;

    const float zoom = w.ui->zoom;
    // The close flag may have been set by either callback through the queue.
    if (w.close_requested) w.ops->close();
    carry_out_viewport(w, out.viewport_commands);
    // Only a change to physical_size made by the frame callback leads to a queued resize.
    if (w.physical_size != physical_before) queued_resize(w, zoom);

    // No frame is painted while the pass reports stand_in_fonts, the window is hidden, or no
    // repaint is due.
    if (w.visible && !out.stand_in_fonts &&
        repaint_due(w.next_repaint, w.now(), out.repaint_delay)) {
        // Texture changes from unpainted frames go ahead of this frame's changes, so the renderer
        // receives them in order.
        TexturesDelta textures = std::exchange(w.unpainted_textures, {});
        pending_textures_add(textures, std::move(out.frame.textures), uploader(*w.renderer));
        out.frame.textures = std::move(textures);
        window_renderer_render(*w.renderer, w.clear_color, w.physical_size.first,
                               w.physical_size.second, out.pixels_per_point, std::move(out.frame));
        // The renderer can ask to paint again, and the next frame will then be due at once.
        if (w.renderer->paint_again) w.next_repaint = w.now();
        if (!std::exchange(w.painted, true)) log()->info("the first frame is on screen");
    } else {
        // An unpainted frame's textures build up for later. The renderer still prepares the paint
        // callbacks at the current size.
        pending_textures_add(w.unpainted_textures, std::move(out.frame.textures),
                             uploader(*w.renderer));
        window_renderer_prepare_unpainted(*w.renderer, w.physical_size.first,
                                          w.physical_size.second, out.pixels_per_point,
                                          out.frame.paint_callbacks);
    }

    carry_out_output(w, out.output_commands);
    const CursorShape shape = cursor_shape(out.cursor);
    // The window's cursor is set only when its shape changes.
    if (shape != w.cursor) {
        w.cursor = shape;
        w.ops->set_cursor(shape);
    }
}

void set_window_visible(EditorWindow& w, bool visible) {
    // Hiding only stops painting. Showing again marks the pixels as lost and makes a repaint due
    // at once.
    if (visible == w.visible) return;
    w.visible = visible;
    log()->debug(visible ? "the window shows again: painting"
                         : "nobody sees the window: not painting");
    if (!visible) return;
    window_renderer_pixels_lost(*w.renderer);
    w.next_repaint = w.now();
}

}  // namespace ostrel
