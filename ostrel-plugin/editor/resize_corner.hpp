#pragma once
// The drag grip in the bottom-right corner of the central area. While it is
// dragged an outline of the new central area and the window size it will
// ask for are shown; releasing it asks for that size.
#include <optional>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "framework/editor_window_state.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

using DragSize = std::optional<std::pair<float, float>>;

// The central area's size (points) for a pointer at `pointer` while
// dragging, kept so that the whole window stays at least kEditorMinSize.
std::pair<float, float> resize_corner_drag(ImVec2 pointer, ImVec2 area_min, float zoom,
                                           float bottom_bar_height);

// The window size (logical pixels) for a central area of `drag` points: the
// bottom bar's height is added, so a release without moving keeps the size.
fw::WindowSize resize_corner_request(std::pair<float, float> drag, float zoom,
                                     float bottom_bar_height);

// `area` is the whole central area (margins included) in points.
void resize_corner(UiContext& ui, const ImRect& area, float bottom_bar_height,
                   fw::EditorWindowState& window, PendingSize& pending, DragSize& resize_drag);

}  // namespace ostrel
