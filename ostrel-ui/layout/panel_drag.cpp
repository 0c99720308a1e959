/*
 * Finds which panel card a dragged title is over and reorders the grid by it. drop_target_entered
 * calls drop_target_at for this frame's pointer and the previous one, and move_panel applies the
 * resulting move.
 */
#include "ostrel-ui/layout/panel_drag.hpp"

#include <algorithm>

namespace ostrel {

const DropTarget* drop_target_at(std::span<const DropTarget> targets, PanelKind dragged, ImVec2 p) {
    for (const DropTarget& t : targets) {
        const bool inside = p.x >= t.rect.Min.x && p.x <= t.rect.Max.x && p.y >= t.rect.Min.y &&
                            p.y <= t.rect.Max.y;
        if (t.kind != dragged && inside) return &t;
    }
    return nullptr;
}

const DropTarget* drop_target_entered(std::span<const DropTarget> targets, PanelKind dragged,
                                      ImVec2 pointer, std::optional<ImVec2> previous) {
    const DropTarget* now = drop_target_at(targets, dragged, pointer);
    if (!now || !previous) return now;
    const DropTarget* before = drop_target_at(targets, dragged, *previous);
    // Comparing kinds, not rects, means a pointer resting over the same panel moves nothing.
    return before && before->kind == now->kind ? nullptr : now;
}

void move_panel(std::vector<PanelKind>& order, PanelKind dragged, PanelKind target) {
    const auto m = std::find(order.begin(), order.end(), dragged);
    const auto s = std::find(order.begin(), order.end(), target);
    if (m == order.end() || s == order.end() || m == s) return;
    // The index is taken before the erase. For example, moving A onto C in {A,B,C} gives to=2, so
    // the result is {B,C,A}; moving C onto A gives {C,A,B}.
    const auto to = s - order.begin();
    order.erase(m);
    order.insert(order.begin() + to, dragged);
}

}  // namespace ostrel
