#pragma once
// The GUI input of one pass, in GUI points: the events the window bridge
// collects between two passes and the screen they apply to.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

namespace ostrel {

// The toolkit's keys (also the indices of its key-down table).
// clang-format off
enum class GuiKey : std::uint8_t {
    ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
    Escape, Tab, Backspace, Enter,
    Insert, Delete, Home, End, PageUp, PageDown,
    Space,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};
// clang-format on

struct Modifiers {
    bool alt = false, ctrl = false, shift = false, command = false;
    friend bool operator==(Modifiers, Modifiers) = default;
};

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };
enum class WheelUnit : std::uint8_t { Point, Line };
// One wheel step of the toolkit (a line) in points: point deltas become
// steps at this rate, and code that wants the wheel in points multiplies back.
inline constexpr float kPointsPerWheelStep = 40.0f;

struct EvPointerMoved {
    ImVec2 pos;
};
struct EvPointerButton {
    ImVec2 pos;
    PointerButton button = PointerButton::Primary;
    bool pressed = false;
    Modifiers modifiers;
};
struct EvPointerGone {};
struct EvWheel {
    WheelUnit unit = WheelUnit::Line;
    ImVec2 delta;
    Modifiers modifiers;
};
struct EvKey {
    GuiKey key = GuiKey::A;
    bool pressed = false;
    bool repeat = false;
    Modifiers modifiers;
};
struct EvText {
    std::string text;
};
struct EvCopy {};
struct EvCut {};
// The clipboard's text, read when the paste shortcut was pressed.
struct EvPaste {
    std::string text;
};
struct EvFocus {
    bool focused = false;
};
// The held modifiers changed: from here on the toolkit sees these.
struct EvModifiers {
    Modifiers modifiers;
};

using GuiEvent = std::variant<EvPointerMoved, EvPointerButton, EvPointerGone, EvWheel, EvKey,
                              EvText, EvCopy, EvCut, EvPaste, EvFocus, EvModifiers>;

struct ViewportInfo {
    float native_pixels_per_point = 1.0f;
    ImVec2 inner_size;  // points
    bool focused = false;
};

struct GuiInput {
    std::vector<GuiEvent> events;
    ImVec2 screen_size;  // points, from the origin
    double time = 0.0;   // seconds since the window was made
    float predicted_dt = 1.0f / 60.0f;
    ViewportInfo viewport;
    // Held before the first event; modifier events change them in order.
    Modifiers modifiers;
};

}  // namespace ostrel
