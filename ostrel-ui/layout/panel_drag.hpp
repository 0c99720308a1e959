#pragma once
// Reordering the grid by dragging a panel's title onto another panel. A
// move is made only when the pointer comes onto a panel by moving: the
// panel it was over in the previous frame, looked up in this frame's
// placement, must differ. So a pointer that rests (or moves on) over the
// panel just swapped with, or over one the reflow brought under it, moves
// nothing, and the order at release does not depend on how many frames the
// pointer rested.
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/panel_kind.hpp"

namespace ostrel {

struct DropTarget {
    PanelKind kind = PanelKind::Spectrum;
    ImRect rect;  // the panel's card, screen points
};

// The first target in placement order, other than `dragged`, whose rect
// holds `p` (edges included).
const DropTarget* drop_target_at(std::span<const DropTarget> targets, PanelKind dragged, ImVec2 p);

// The target to move onto this frame: the one under `pointer`, when the
// pointer of the previous frame was not over that same panel.
const DropTarget* drop_target_entered(std::span<const DropTarget> targets, PanelKind dragged,
                                      ImVec2 pointer, std::optional<ImVec2> previous);

// Moves the first `dragged` of `order` to the index of the first `target`
// (after it when it came from before it, before it otherwise); nothing when
// either is missing or they are the same kind.
void move_panel(std::vector<PanelKind>& order, PanelKind dragged, PanelKind target);

}  // namespace ostrel
