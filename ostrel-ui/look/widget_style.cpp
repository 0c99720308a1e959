/*
 * Derives the toolkit's widget colours from a Theme and pushes them onto ImGui's style stack for
 * as long as a WidgetStyle lives. widget_colors shades the theme's border towards its accent by a
 * fixed amount for each widget state. The constructor pushes one colour per row of the slot table
 * and the destructor pops that many, so the pops always match the pushes.
 */
#include "ostrel-ui/look/widget_style.hpp"

#include <cmath>
#include <utility>

#include <imgui.h>

namespace ostrel {
namespace {

// How far each state moves from `border` towards `accent`. Beyond about 0.12
// the brighter accents take `text_dim` below 4.5:1.
constexpr float kRest = 0.0f, kHovered = 0.07f, kActive = 0.11f, kHeader = 0.09f;

// Opaque colours mixed channel by channel in 8-bit sRGB.
Color mix(Color a, Color b, float t) {
    // Rounds each channel to the nearest value, and the result is opaque whatever the inputs'
    // alpha. In graphite, border (30, 33, 38) towards accent (148, 233, 151) at 0.07 gives (38,
    // 47, 46).
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (float(y) - float(x)) * t));
    };
    return color_opaque(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

// Pairs each ImGui colour slot with the WidgetColors member pushed into it; its length is also the
// pop count in the destructor.
constexpr std::pair<ImGuiCol, Color WidgetColors::*> kSlots[] = {
    {ImGuiCol_Button, &WidgetColors::button},
    {ImGuiCol_ButtonHovered, &WidgetColors::button_hovered},
    {ImGuiCol_ButtonActive, &WidgetColors::button_active},
    {ImGuiCol_FrameBg, &WidgetColors::frame},
    {ImGuiCol_FrameBgHovered, &WidgetColors::frame_hovered},
    {ImGuiCol_FrameBgActive, &WidgetColors::frame_active},
    {ImGuiCol_Header, &WidgetColors::header},
    {ImGuiCol_HeaderHovered, &WidgetColors::header_hovered},
    {ImGuiCol_HeaderActive, &WidgetColors::header_active},
    {ImGuiCol_SliderGrab, &WidgetColors::slider_grab},
    {ImGuiCol_SliderGrabActive, &WidgetColors::slider_grab_active},
    {ImGuiCol_PopupBg, &WidgetColors::popup},
    {ImGuiCol_Border, &WidgetColors::popup_border},
};

}  // namespace

WidgetColors widget_colors(const Theme& theme) {
    auto shade = [&](float t) { return mix(theme.border, theme.accent, t); };
    // The values follow the order of the fields in WidgetColors. Buttons and frames share the
    // rest, hover and active shades; the header's resting shade uses kHeader; both slider grabs
    // use the active shade.
    return {shade(kRest),   shade(kHovered), shade(kActive),  shade(kRest),   shade(kHovered),
            shade(kActive), shade(kHeader),  shade(kHovered), shade(kActive), shade(kActive),
            shade(kActive), theme.bg2,       theme.border};
}

// WidgetStyle objects must be destroyed in reverse order of creation and within the same frame,
// since each pops by count from ImGui's shared stack. Copying is deleted so that each push is
// popped only once.
WidgetStyle::WidgetStyle(const Theme& theme) {
    const WidgetColors colors = widget_colors(theme);
    for (const auto& [slot, member] : kSlots) {
        ImGui::PushStyleColor(slot, ImGui::ColorConvertU32ToFloat4(im_color(colors.*member)));
    }
}

WidgetStyle::~WidgetStyle() { ImGui::PopStyleColor(static_cast<int>(std::size(kSlots))); }

}  // namespace ostrel
