/*
 * Connects SDL2 to the program's window layer. Free helpers map SDL cursors, scancodes, key codes,
 * buttons and window events onto the program's own types. SdlWindowOps carries out the editor's
 * requests on one SDL window and keeps a cursor per shape for that window's lifetime.
 * sdl_resize_inside keeps a requested size inside the display's usable area and, when the window
 * cannot change, queues a size event itself. translate_sdl_events turns one batch into window
 * events, merging a key press with the text it typed. A map built on first use ties SDL window ids
 * to open editor windows.
 */
#include "window-bridge/sdl_window.hpp"

#include <cmath>
#include <map>

#include "common/saturate.hpp"
#include "window-bridge/theme_cursor.hpp"

namespace ostrel {
namespace {

// Reads and writes SDL's clipboard; each failure carries SDL_GetError's text.
class SdlClipboard final : public Clipboard {
  public:
    Result<std::string, std::string> text() override {
        // An empty clipboard gives an empty string, not an error.
        if (!SDL_HasClipboardText()) return std::string();
        char* t = SDL_GetClipboardText();
        if (!t) return Err{std::string(SDL_GetError())};
        // SDL's buffer is copied and then freed with SDL_free, so the string returned owns its
        // text.
        std::string s(t);
        SDL_free(t);
        return s;
    }
    Result<Unit, std::string> store(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) != 0) return Err{std::string(SDL_GetError())};
        return Unit{};
    }
};

// Hand and Grab both map to the pointing hand, which is Grab's cursor only when the theme has
// none; shapes not listed get the arrow.
SDL_SystemCursor system_cursor(CursorShape s) {
    switch (s) {
        case CursorShape::Text:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::Move:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::ResizeNs:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case CursorShape::ResizeEw:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case CursorShape::ResizeNesw:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case CursorShape::ResizeNwse:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case CursorShape::Hand:
        case CursorShape::Grab:
            return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Modifiers are read from SDL's state when the batch is translated, not from each event, so events
// in one batch all carry the same state.
WindowModifiers current_modifiers() {
    const SDL_Keymod m = SDL_GetModState();
    return {(m & KMOD_ALT) != 0, (m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0};
}

// Only the modifier keys and C, V and X are told apart; every other scancode is Other.
PhysicalKey physical_key(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_LALT:
            return PhysicalKey::AltLeft;
        case SDL_SCANCODE_RALT:
            return PhysicalKey::AltRight;
        case SDL_SCANCODE_LCTRL:
            return PhysicalKey::ControlLeft;
        case SDL_SCANCODE_RCTRL:
            return PhysicalKey::ControlRight;
        case SDL_SCANCODE_LSHIFT:
            return PhysicalKey::ShiftLeft;
        case SDL_SCANCODE_RSHIFT:
            return PhysicalKey::ShiftRight;
        case SDL_SCANCODE_C:
            return PhysicalKey::KeyC;
        case SDL_SCANCODE_V:
            return PhysicalKey::KeyV;
        case SDL_SCANCODE_X:
            return PhysicalKey::KeyX;
        default:
            return PhysicalKey::Other;
    }
}

std::optional<NamedKey> named_key(SDL_Keycode k) {
    switch (k) {
        case SDLK_DOWN:
            return NamedKey::ArrowDown;
        case SDLK_LEFT:
            return NamedKey::ArrowLeft;
        case SDLK_RIGHT:
            return NamedKey::ArrowRight;
        case SDLK_UP:
            return NamedKey::ArrowUp;
        case SDLK_ESCAPE:
            return NamedKey::Escape;
        case SDLK_TAB:
            return NamedKey::Tab;
        case SDLK_BACKSPACE:
            return NamedKey::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return NamedKey::Enter;
        case SDLK_INSERT:
            return NamedKey::Insert;
        case SDLK_DELETE:
            return NamedKey::Delete;
        case SDLK_HOME:
            return NamedKey::Home;
        case SDLK_END:
            return NamedKey::End;
        case SDLK_PAGEUP:
            return NamedKey::PageUp;
        case SDLK_PAGEDOWN:
            return NamedKey::PageDown;
        case SDLK_LALT:
        case SDLK_RALT:
            return NamedKey::Alt;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return NamedKey::Control;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return NamedKey::Shift;
        case SDLK_LGUI:
        case SDLK_RGUI:
            return NamedKey::Super;
        default:
            break;
    }
    // Relies on F1 to F12 being consecutive in both enums: SDLK_F5 gives F1 + 4, which is F5.
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<NamedKey>(int(NamedKey::F1) + (k - SDLK_F1));
    return std::nullopt;
}

// The character a key types by itself: its key code's character, upper case
// for letters while Shift is held.
LogicalKey key_character(const SDL_Keysym& sym) {
    if (auto n = named_key(sym.sym)) return LogicalKey::key(*n);
    // Only printable ASCII, 0x20 to 0x7e, becomes a character; control codes and codes past ASCII
    // give Other.
    if (sym.sym <= 0 || sym.sym >= 0x7f || sym.sym < 0x20) return LogicalKey::key(NamedKey::Other);
    char c = static_cast<char>(sym.sym);
    // Shift changes letters only: with Shift held, 'a' gives "A" but '1' stays "1", and the
    // shifted symbol comes from the text input merged later.
    if ((sym.mod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return LogicalKey::character(std::string(1, c));
}

// Physical pixels to logical ones: 300 at scale 1.5 gives 200.
ImVec2 logical(float x, float y, float scale) { return ImVec2(x / scale, y / scale); }

MouseButton mouse_button(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return MouseButton::Other;
    }
}

void window_event(const SDL_WindowEvent& e, float scale, std::vector<WindowEvent>& out) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // A negative size is clamped to 0 before the unsigned conversion, so it cannot wrap to
            // a huge value.
            const auto w = static_cast<std::uint32_t>(std::max(e.data1, 0));
            const auto h = static_cast<std::uint32_t>(std::max(e.data2, 0));
            out.push_back(WinResized{logical(float(w), float(h), scale), w, h, scale});
            break;
        }
        case SDL_WINDOWEVENT_ENTER:
            out.push_back(WinPointerEntered{});
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.push_back(WinPointerLeft{});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back(WinFocus{true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(WinFocus{false});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(WinExposed{});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(WinWillClose{});
            break;
        // Window events not listed produce nothing.
        default:
            break;
    }
}

// A function-local static, so the map exists before the first registration whatever the order of
// static initialisation.
std::map<std::uint32_t, SdlEditorWindow*>& registry() {
    static std::map<std::uint32_t, SdlEditorWindow*> r;
    return r;
}

}  // namespace

// Frees every cursor cursor() made; slots for shapes never shown are still null.
SdlWindowOps::~SdlWindowOps() {
    for (SDL_Cursor* c : cursors_) {
        if (c) SDL_FreeCursor(c);
    }
}

// Logical size to pixels, with rounding that saturates instead of overflowing int: 400 at scale
// 1.25 gives 500.
void SdlWindowOps::resize(double lw, double lh) {
    sdl_resize_inside(window_, saturating_round<int>(lw * scale_),
                      saturating_round<int>(lh * scale_));
}

void SdlWindowOps::set_cursor(CursorShape shape) {
    // Hidden only hides the pointer; the next visible shape shows it again.
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    // When no cursor could be made for the shape, the current cursor stays.
    if (SDL_Cursor* c = cursor(shape)) SDL_SetCursor(c);
}

// The grab cursor comes from the cursor theme; SDL's pointing hand stands in
// where the theme has none.
SDL_Cursor* SdlWindowOps::cursor(CursorShape shape) {
    // A reference into the cache, so what is made here is kept; a failed creation leaves null and
    // is tried again next time.
    SDL_Cursor*& c = cursors_[static_cast<std::size_t>(shape)];
    if (!c && shape == CursorShape::Grab) c = theme_cursor(window_, {"grab", "openhand"});
    if (!c) c = SDL_CreateSystemCursor(system_cursor(shape));
    return c;
}

void SdlWindowOps::focus() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

Result<std::unique_ptr<Clipboard>, std::string> SdlWindowOps::open_clipboard() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return Err{std::string("the SDL video subsystem is not running")};
    return std::unique_ptr<Clipboard>(std::make_unique<SdlClipboard>());
}

std::optional<ScreenRect> sdl_usable_area(int index) {
    SDL_Rect r;
    // A failed query or an empty area gives none, and callers then fall back to plain sizing.
    if (SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return ScreenRect{r.x, r.y, r.w, r.h};
}

void sdl_resize_inside(SDL_Window* window, int width, int height) {
    const auto area = sdl_usable_area(SDL_GetWindowDisplayIndex(window));
    if (!area) {
        // With no usable area, the size is set directly, at least 1 pixel each way.
        SDL_SetWindowSize(window, std::max(1, width), std::max(1, height));
        return;
    }
    ScreenRect now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.width, &now.height);
    // The placement may shrink the size and move the window so that it fits the area.
    const ScreenRect to = place_resized_window(now, width, height, *area);
    SDL_SetWindowSize(window, to.width, to.height);
    if (to.x != now.x || to.y != now.y) SDL_SetWindowPosition(window, to.x, to.y);
    // The size the window keeps brings no event of its own, and the editor
    // window, which asked for another, would go on drawing at that one.
    if (to.width == now.width && to.height == now.height &&
        (to.width != width || to.height != height)) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.windowID = SDL_GetWindowID(window);
        // The event carries the size the window kept, so window_event reports that size to the
        // editor.
        e.window.data1 = now.width;
        e.window.data2 = now.height;
        SDL_PushEvent(&e);
    }
}

std::vector<WindowEvent> translate_sdl_events(const std::vector<SDL_Event>& events, float scale) {
    std::vector<WindowEvent> out;
    // An index loop rather than range-for, so a key press can consume the text event after it.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& e = events[i];
        switch (e.type) {
            case SDL_MOUSEMOTION:
                out.push_back(WinPointerMoved{logical(float(e.motion.x), float(e.motion.y), scale),
                                              current_modifiers()});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // A press or release is first reported as a move to its position, so the button
                // acts where it happened.
                out.push_back(WinPointerMoved{logical(float(e.button.x), float(e.button.y), scale),
                                              current_modifiers()});
                out.push_back(WinButton{mouse_button(e.button.button),
                                        e.type == SDL_MOUSEBUTTONDOWN, current_modifiers()});
                break;
            case SDL_MOUSEWHEEL: {
                // Flipped wheels are negated, so both directions come out the same way.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.push_back(WinWheel{true,
                                       ImVec2(e.wheel.preciseX * flip, e.wheel.preciseY * flip),
                                       current_modifiers()});
                break;
            }
            case SDL_WINDOWEVENT:
                window_event(e.window, scale, out);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                LogicalKey key = key_character(e.key.keysym);
                // Only a press of an unnamed key followed at once by text input takes that text,
                // and `i` skips the text event so it is not sent twice: Shift+1 then "!" becomes
                // one key event with text "!".
                if (down && !key.named && i + 1 < events.size() &&
                    events[i + 1].type == SDL_TEXTINPUT) {
                    key.text = events[i + 1].text.text;
                    ++i;
                }
                out.push_back(WinKey{physical_key(e.key.keysym.scancode), std::move(key), down,
                                     e.key.repeat != 0});
                break;
            }
            case SDL_TEXTINPUT:
                // Text input that does not follow a key press passes on by itself.
                out.push_back(WinTextInput{e.text.text});
                break;
            default:
                break;
        }
    }
    return out;
}

// Registering an id again replaces the entry, unregistering an unknown id does nothing, and
// looking up an unknown id gives null.
void sdl_register(std::uint32_t id, SdlEditorWindow* w) { registry()[id] = w; }
void sdl_unregister(std::uint32_t id) { registry().erase(id); }
SdlEditorWindow* sdl_lookup(std::uint32_t id) {
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace ostrel
