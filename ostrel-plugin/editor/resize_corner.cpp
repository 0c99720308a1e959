/*
 * Draws and handles the grip that resizes the editor window from the central area's bottom-right
 * corner. A press stores the area's current size in resize_drag. Each held, moved frame recomputes
 * it with resize_corner_drag, which keeps the whole window at least kEditorMinSize. While
 * resize_drag holds a size, an outline and the resulting window size are drawn on the foreground.
 * On release the size is converted by resize_corner_request, which adds the bottom bar back and
 * scales by the zoom, and is passed to request_editor_size. resize_drag is the only state carried
 * between frames and is emptied on release.
 */
#include "ostrel-plugin/editor/resize_corner.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "common/saturate.hpp"

namespace ostrel {
namespace {

constexpr float kGrip = 20.0f;

// Zooms at or below 0.01, and NaN, become 0.01, so the minimum size in points stays finite and
// positive.
float safe_zoom(float zoom) { return zoom > 0.01f ? zoom : 0.01f; }

void draw_overlay(UiContext& ui, const ImRect& area, std::pair<float, float> drag, float zoom,
                  float bar_h) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // The outline starts at the area's top-left corner and spans the dragged size.
    const ImVec2 max(area.Min.x + drag.first, area.Min.y + drag.second);
    fg->AddRect(area.Min, max, IM_COL32(255, 255, 255, 140), 3.0f, 0, 1.5f);
    const auto [w, h] = resize_corner_request(drag, zoom, bar_h);
    const std::string label = fmt::format("{}\xC3\x97{}", w, h);
    ImFont* font = fonts_get(ui.fonts, FontKey{FontFamily::proportional(), 13.0f});
    // Falls back to the current ImGui font when the proportional 13-point font is not available.
    if (!font) font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, label.c_str());
    // The label sits 10 points inside the outline's bottom-right corner.
    const ImVec2 pos(max.x - 10.0f - size.x, max.y - 10.0f - size.y);
    fg->AddText(font, 13.0f, pos, IM_COL32(255, 255, 255, 200), label.c_str());
}

void draw_grip(const ImRect& area) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c(area.Max.x - 4.0f, area.Max.y - 4.0f);
    for (float k : {3.0f, 7.0f, 11.0f}) {
        dl->AddLine(ImVec2(c.x - k, c.y), ImVec2(c.x, c.y - k), IM_COL32(150, 150, 150, 255), 1.0f);
    }
}

}  // namespace

std::pair<float, float> resize_corner_drag(ImVec2 pointer, ImVec2 area_min, float zoom,
                                           float bar_h) {
    const float z = safe_zoom(zoom);
    const auto [min_w, min_h] = kEditorMinSize;
    // The minimum is the window minimum converted to points, less the bottom bar for the height;
    // the pointer plus 10 puts the area's edge just past it. E.g. zoom 2 and no bar give at least
    // 210×180.
    return {std::max(float(min_w) / z, pointer.x - area_min.x + 10.0f),
            std::max(float(min_h) / z - bar_h, pointer.y - area_min.y + 10.0f)};
}

fw::WindowSize resize_corner_request(std::pair<float, float> drag, float zoom, float bar_h) {
    // This is the inverse of the drag minimum: e.g. (800, 600) at zoom 1.25 with a 30-point bar
    // gives 1000 and 787.5, rounded to 788. The zoom is not clamped here, so zoom 0 requests 0×0.
    return {saturating_round<std::uint32_t>(double(drag.first) * zoom),
            saturating_round<std::uint32_t>(double(drag.second + bar_h) * zoom)};
}

void resize_corner(UiContext& ui, const ImRect& area, float bar_h, fw::EditorWindowState& window,
                   PendingSize& pending, DragSize& resize_drag) {
    const float zoom = ui.zoom;
    ImRect grip(ImVec2(area.Max.x - kGrip, area.Max.y - kGrip), area.Max);
    // Clipping keeps the grip inside areas smaller than the grip.
    grip.ClipWithFull(area);
    const ImGuiID id = ImGui::GetID("ostrel-resize-corner");
    ImGui::ItemAdd(grip, id);
    bool hovered = false, held = false;
    ImGui::ButtonBehavior(grip, id, &hovered, &held);
    // Starting from the area's own size means a release without movement asks for the current
    // window size.
    if (ImGui::IsItemActivated()) resize_drag = std::pair{area.GetWidth(), area.GetHeight()};
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Only movement resizes: a press and release in place keeps the size.
    const ImVec2 pressed_at = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
    // Movement is judged against the press position, not the last frame's pointer.
    const bool moved = pointer.x != pressed_at.x || pointer.y != pressed_at.y;
    // A pointer position ImGui marks invalid leaves the last drag size in place.
    if (held && moved && resize_drag && ImGui::IsMousePosValid(&pointer)) {
        resize_drag = resize_corner_drag(pointer, area.Min, zoom, bar_h);
    }
    if (resize_drag) draw_overlay(ui, area, *resize_drag, zoom, bar_h);
    if (ImGui::IsItemDeactivated()) {
        // exchange empties resize_drag on every release, and a size is requested only when a drag
        // had started.
        if (const DragSize drag = std::exchange(resize_drag, std::nullopt)) {
            request_editor_size(pending, window, resize_corner_request(*drag, zoom, bar_h));
        }
    }
    // Three diagonal strokes 3, 7 and 11 points long, drawn 4 points in from the corner.
    draw_grip(area);
}

}  // namespace ostrel
