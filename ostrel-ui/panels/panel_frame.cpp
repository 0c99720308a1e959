/*
 * Lays out a plot rect that fills the rest of the current region and registers it as an item
 * sensing either hover or a held press. It then paints the background through a painter clipped to
 * that rect.
 */
#include "ostrel-ui/panels/panel_frame.hpp"

#include <algorithm>

#include "ostrel-ui/look/theme.hpp"

namespace ostrel {
namespace {

void sense_hover(PanelFrame& f) {
    // ItemAdd returns false when the rect is clipped away, which leaves hovered false.
    if (ImGui::ItemAdd(f.rect, 0)) f.hovered = ImGui::IsItemHovered();
}

void sense_click_and_drag(PanelFrame& f) {
    const ImGuiID id = ImGui::GetID("ostrel-plot");
    if (!ImGui::ItemAdd(f.rect, id)) return;
    ImGui::ButtonBehavior(f.rect, id, &f.hovered, &f.held);
    // drag_delta stays zero unless the press is held, and then it is this frame's mouse movement.
    if (f.held) f.drag_delta = ImGui::GetIO().MouseDelta;
}

}  // namespace

PanelFrame panel_frame(const Theme& theme, FrameSense sense, float radius,
                       std::optional<Color> background) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // Width may shrink to zero, but height never drops below kFrameMinHeight.
    const ImVec2 size(std::max(avail.x, 0.0f), std::max(avail.y, kFrameMinHeight));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    PanelFrame f;
    f.rect = ImRect(origin, origin + size);
    ImGui::ItemSize(size);
    if (sense == FrameSense::ClickAndDrag) {
        sense_click_and_drag(f);
    } else {
        sense_hover(f);
    }
    f.painter = painter_for(f.rect);
    paint_rect(f.painter, f.rect, radius, background.value_or(theme.plot_bg));
    return f;
}

}  // namespace ostrel
