/*
 * Maps a Theme to the colours of the toolkit's window chrome and applies them for a scope.
 * window_colors picks theme and widget colours for each WindowColors member. WindowStyle pushes
 * one style colour per kSlots entry when constructed and pops the same count when destroyed, so
 * the table alone sets what is pushed and popped.
 */
#include "ostrel-ui/look/window_style.hpp"

#include <utility>

#include <imgui.h>

#include "ostrel-ui/look/widget_style.hpp"

namespace ostrel {
namespace {

// Pairs each toolkit slot with a member pointer; two slots share title, so a collapsed title bar
// looks like an unfocused one.
constexpr std::pair<ImGuiCol, Color WindowColors::*> kSlots[] = {
    {ImGuiCol_WindowBg, &WindowColors::background},
    {ImGuiCol_PopupBg, &WindowColors::popup_background},
    {ImGuiCol_Border, &WindowColors::border},
    {ImGuiCol_TitleBg, &WindowColors::title},
    {ImGuiCol_TitleBgCollapsed, &WindowColors::title},
    {ImGuiCol_TitleBgActive, &WindowColors::title_focused},
    {ImGuiCol_Text, &WindowColors::text},
    {ImGuiCol_TextDisabled, &WindowColors::text_weak},
    {ImGuiCol_TextSelectedBg, &WindowColors::text_selected},
    {ImGuiCol_ScrollbarBg, &WindowColors::scrollbar_track},
    {ImGuiCol_ScrollbarGrab, &WindowColors::scrollbar_grab},
    {ImGuiCol_ScrollbarGrabHovered, &WindowColors::scrollbar_grab_hovered},
    {ImGuiCol_ScrollbarGrabActive, &WindowColors::scrollbar_grab_active},
    {ImGuiCol_ResizeGrip, &WindowColors::resize_grip},
    {ImGuiCol_ResizeGripHovered, &WindowColors::resize_grip_hovered},
    {ImGuiCol_ResizeGripActive, &WindowColors::resize_grip_active},
    {ImGuiCol_Separator, &WindowColors::separator},
};

}  // namespace

WindowColors window_colors(const Theme& theme) {
    // The grabs take the widgets' fills, which stand out from the
    // backgrounds they lie on in every theme.
    const WidgetColors w = widget_colors(theme);
    return {.background = theme.bg1,
            .popup_background = theme.bg2,
            .border = theme.border,
            .title = theme.bg2,
            .title_focused = theme.border,
            .text = theme.text,
            .text_weak = theme.text_dim,
            .text_selected = theme.accent_soft,
            .scrollbar_track = theme.bg2,
            .scrollbar_grab = w.button_hovered,
            .scrollbar_grab_hovered = w.button_active,
            .scrollbar_grab_active = w.header_active,
            .resize_grip = theme.border,
            .resize_grip_hovered = w.button_hovered,
            .resize_grip_active = w.button_active,
            .separator = theme.border};
}

// Pushes in table order; since the pop takes the newest entries, anything pushed after a
// WindowStyle must be popped before that WindowStyle is destroyed.
WindowStyle::WindowStyle(const Theme& theme) {
    const WindowColors colors = window_colors(theme);
    for (const auto& [slot, member] : kSlots) {
        ImGui::PushStyleColor(slot, ImGui::ColorConvertU32ToFloat4(im_color(colors.*member)));
    }
}

WindowStyle::~WindowStyle() { ImGui::PopStyleColor(static_cast<int>(std::size(kSlots))); }

}  // namespace ostrel
