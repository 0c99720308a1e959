#include "window-bridge/pass_events.hpp"

#include <cfloat>

namespace ostrel {
namespace {

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(GuiKey::Count);

bool same_place(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }

// What the pass holds so far, and whether the next event still fits in it.
struct PassHolds {
    ImVec2 pointer;
    Modifiers modifiers;
    bool button_changed[kButtons] = {};
    bool key_changed[kKeys] = {};
    bool any_button = false, any_key = false;

    // A button changed here must be seen where it changed.
    bool pointer_may_go(ImVec2 to) const { return !any_button || same_place(to, pointer); }

    bool operator()(const EvPointerMoved& e) {
        if (!pointer_may_go(e.pos)) return false;
        pointer = e.pos;
        return true;
    }
    bool operator()(const EvPointerGone&) {
        const ImVec2 gone(-FLT_MAX, -FLT_MAX);
        if (!pointer_may_go(gone)) return false;
        pointer = gone;
        return true;
    }
    bool operator()(const EvPointerButton& e) {
        const int b = static_cast<int>(e.button);
        if (button_changed[b] || !pointer_may_go(e.pos)) return false;
        button_changed[b] = any_button = true;
        pointer = e.pos;
        return true;
    }
    // A held key's repeats change nothing the toolkit samples.
    bool operator()(const EvKey& e) {
        if (e.repeat && e.pressed) return true;
        const int k = static_cast<int>(e.key);
        if (key_changed[k]) return false;
        key_changed[k] = any_key = true;
        return true;
    }
    // A key or button changed here must be seen with the modifiers it had.
    bool operator()(const EvModifiers& e) {
        if (e.modifiers != modifiers && (any_key || any_button)) return false;
        modifiers = e.modifiers;
        return true;
    }
    bool operator()(const auto&) { return true; }
};

}  // namespace

std::size_t events_one_pass_takes(std::span<const GuiEvent> events, ImVec2 pointer,
                                  Modifiers modifiers) {
    PassHolds holds{pointer, modifiers};
    std::size_t taken = 0;
    while (taken < events.size() && std::visit(holds, events[taken])) ++taken;
    return taken;
}

}  // namespace ostrel
