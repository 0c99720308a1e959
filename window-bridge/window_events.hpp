#pragma once
// What the window library reports to the editor window, and what the editor
// window asks of it. Positions are logical pixels (physical pixels divided
// by the window's scale factor).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <imgui.h>

#include "common/result.hpp"

namespace ostrel {

enum class NamedKey {
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Escape,
    Tab,
    Backspace,
    Enter,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Alt,
    Control,
    Shift,
    Super,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Other
};

// A named key, or a character key with the text it types.
struct LogicalKey {
    std::optional<NamedKey> named;
    std::string text;
    static LogicalKey character(std::string t) { return {std::nullopt, std::move(t)}; }
    static LogicalKey key(NamedKey k) { return {k, {}}; }
};

// Physical keys the bridge looks at (the rest travel as `other`).
enum class PhysicalKey {
    AltLeft,
    AltRight,
    ControlLeft,
    ControlRight,
    ShiftLeft,
    ShiftRight,
    KeyC,
    KeyV,
    KeyX,
    Other
};

struct WindowModifiers {
    bool alt = false, shift = false, control = false;
};

enum class MouseButton { Left, Right, Middle, Other };

struct WinPointerMoved {
    ImVec2 position;  // logical
    WindowModifiers modifiers;
};
struct WinButton {
    MouseButton button = MouseButton::Left;
    bool pressed = false;
    WindowModifiers modifiers;
};
struct WinWheel {
    bool in_lines = true;  // else pixels
    ImVec2 delta;
    WindowModifiers modifiers;
};
struct WinPointerEntered {};
struct WinPointerLeft {};
struct WinKey {
    PhysicalKey physical = PhysicalKey::Other;
    LogicalKey logical;
    bool pressed = false;
    bool repeat = false;
};
// Text that arrives without a key of its own (an input method's commit).
struct WinTextInput {
    std::string text;
};
struct WinResized {
    ImVec2 logical;
    std::uint32_t physical_width = 0, physical_height = 0;
    double scale = 1.0;
};
struct WinFocus {
    bool gained = false;
};
// Part of the window must be drawn again.
struct WinExposed {};
struct WinWillClose {};

using WindowEvent =
    std::variant<WinPointerMoved, WinButton, WinWheel, WinPointerEntered, WinPointerLeft, WinKey,
                 WinTextInput, WinResized, WinFocus, WinExposed, WinWillClose>;

enum class CursorShape {
    Arrow,
    Text,
    Move,
    ResizeNs,
    ResizeEw,
    ResizeNesw,
    ResizeNwse,
    Hand,
    Grab,  // the open hand over what can be grabbed and dragged
    NotAllowed,
    Hidden
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual Result<std::string, std::string> text() = 0;
    virtual Result<Unit, std::string> store(const std::string& text) = 0;
};

// The window library's operations on the editor's window.
class WindowOps {
  public:
    virtual ~WindowOps() = default;
    virtual void resize(double logical_width, double logical_height) = 0;
    virtual void close() = 0;
    virtual void set_cursor(CursorShape shape) = 0;
    virtual void focus() = 0;
    virtual Result<std::unique_ptr<Clipboard>, std::string> open_clipboard() = 0;
};

}  // namespace ostrel
