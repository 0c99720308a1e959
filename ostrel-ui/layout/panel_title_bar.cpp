#include "ostrel-ui/layout/panel_title_bar.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ostrel-ui/layout/grid_packer.hpp"
#include "ostrel-ui/look/cut_text.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kTitleTextSize = kBodyTextSize;
constexpr float kControlTextSize = 11.0f;
constexpr float kControlPadX = 3.0f;
constexpr float kControlRounding = 4.0f;
constexpr float kControlGap = 2.0f;  // inside the height and the span group
constexpr float kGroupGap = 6.0f;    // between the groups and before "×"
constexpr float kTitleControlsGap = 6.0f;
constexpr float kHandleGrowX = 6.0f, kHandleGrowY = 4.0f;
// How much shorter the strokes of "−" and "+" are than the glyph's advance.
constexpr float kMarkInset = 1.0f;
// The controls are quieter until the pointer is over their panel, but
// still stand at 3:1 or more against the panel in every theme.
constexpr std::uint8_t kRestAlpha = 178;

// The controls in reading order.
enum Control : std::size_t { HeightDown, HeightLabel, HeightUp, SpanDown, SpanLabel, SpanUp, Hide };
constexpr std::size_t kControlCount = 7;

// "−" and "+" are painted as strokes on whole pixels: as glyphs their bars
// fell across two pixel rows at well under half their colour.
enum class Mark : std::uint8_t { Glyph, Minus, Plus };

struct ControlSpec {
    std::string text;  // buttons carry an "##" id suffix
    bool button = true;
    float gap_after = kControlGap;
    const char* hover = nullptr;
    Mark mark = Mark::Glyph;
};

std::string units_label(std::uint8_t units) {
    return std::to_string(units < kPanelMaxHeightUnits ? units : kPanelMaxHeightUnits) + "r";
}

std::array<ControlSpec, kControlCount> control_specs(const TitleBarInput& in) {
    return {{
        {"−##height", true, kControlGap, nullptr, Mark::Minus},
        {units_label(in.units), false, kControlGap, nullptr},
        {"+##height", true, kGroupGap, nullptr, Mark::Plus},
        {"−##span", true, kControlGap, "narrower", Mark::Minus},
        {"↔" + std::to_string(in.span), false, kControlGap, nullptr},
        {"+##span", true, kGroupGap, "wider", Mark::Plus},
        {"×##hide", true, 0, nullptr},
    }};
}

std::string_view shown_text(const std::string& text) {
    return std::string_view(text).substr(0, text.find("##"));
}

float control_width(const ControlSpec& c) {
    const float text = text_size(shown_text(c.text), kControlTextSize).x;
    return c.button ? text + 2 * kControlPadX : text;
}

// A button whose "−" or "+" is painted in strokes where its glyph would
// stand, and logged as that glyph; true on a click.
bool mark_button(const ControlSpec& c, Color colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 0));
    const bool clicked = ImGui::Button(c.text.c_str());
    ImGui::PopStyleColor();
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const ImRect glyph(ImGui::GetItemRectMin() + pad, ImGui::GetItemRectMax() - pad);
    const float length = std::max(glyph.GetWidth() - kMarkInset, 1.0f);
    const Painter p = painter_for(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    paint_pixel_stroke(p, glyph.GetCenter(), length, true, colour);
    if (c.mark == Mark::Plus) paint_pixel_stroke(p, glyph.GetCenter(), length, false, colour);
    text_log_note(shown_text(c.text), glyph, TextFamily::Proportional, ImGui::GetFontSize(), colour,
                  TextOrigin::Button);
    return clicked;
}

// Draws one control with its left edge at x; true when a button was clicked.
bool draw_control(const ControlSpec& c, Color colour, float x, const ImRect& row) {
    if (!c.button) {
        const float h = text_size(shown_text(c.text), kControlTextSize).y;
        ImGui::SetCursorScreenPos(ImVec2(x, row.Min.y + (kTitleBarHeight - h) * 0.5f));
        text_label(shown_text(c.text), kControlTextSize, TextFamily::Proportional, colour);
        return false;
    }
    ImGui::SetCursorScreenPos(ImVec2(x, row.Min.y));
    ImGui::PushFont(text_font(TextFamily::Proportional, kControlTextSize));
    const float pad_y = (kTitleBarHeight - ImGui::GetFontSize()) * 0.5f;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kControlPadX, pad_y));
    const bool clicked =
        c.mark == Mark::Glyph ? text_button(c.text.c_str(), colour) : mark_button(c, colour);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    if (c.hover) hover_text(c.hover);
    return clicked;
}

bool pointer_over_panel(const ImRect& panel) {
    ImRect visible = panel;
    visible.ClipWithFull(ImGui::GetCurrentWindow()->ClipRect);
    return ImGui::IsMouseHoveringRect(visible.Min, visible.Max, false) &&
           ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows |
                                  ImGuiHoveredFlags_NoPopupHierarchy |
                                  ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

Color control_colour(const Theme& theme, const ImRect& panel) {
    return pointer_over_panel(panel) ? theme.text_dim : at_alpha(theme.text_dim, kRestAlpha);
}

void push_control_style(const Theme& theme) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, kControlRounding);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                          ImGui::ColorConvertU32ToFloat4(im_color(theme.bg2)));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive,
                          ImGui::ColorConvertU32ToFloat4(im_color(theme.border)));
}

void pop_control_style() {
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar();
}

void apply_clicks(const TitleBarInput& in, const std::array<bool, kControlCount>& clicked,
                  GridEdits& edits) {
    const PanelKind k = in.kind;
    if (clicked[HeightDown] && in.units > 1) edits.height = {k, std::uint8_t(in.units - 1)};
    if (clicked[HeightUp] && in.units < kPanelMaxHeightUnits) {
        edits.height = {k, std::uint8_t(in.units + 1)};
    }
    if (clicked[SpanDown] && in.span > 1) edits.span = {k, std::uint8_t(in.span - 1)};
    if (clicked[SpanUp] && in.span < in.cols) edits.span = {k, std::uint8_t(in.span + 1)};
    if (clicked[Hide]) edits.hide = k;
}

ImGuiID drag_handle_id(PanelKind kind) {
    ImGui::PushID("ostrel-title-drag");
    const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(kind));
    ImGui::PopID();
    return id;
}

}  // namespace

float panel_size_controls(const TitleBarInput& in, ImRect row, GridEdits& edits) {
    const std::array<ControlSpec, kControlCount> specs = control_specs(in);
    float width = 0;
    for (const ControlSpec& c : specs) width += control_width(c) + c.gap_after;
    const float left = row.Max.x - width;

    std::array<bool, kControlCount> clicked{};
    const Color colour = control_colour(in.theme, in.panel);
    push_control_style(in.theme);
    float x = left;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        clicked[i] = draw_control(specs[i], colour, x, row);
        x += control_width(specs[i]) + specs[i].gap_after;
    }
    pop_control_style();
    apply_clicks(in, clicked, edits);
    return left;
}

void panel_title_bar(const TitleBarInput& in, std::optional<PanelKind>& dragged, GridEdits& edits) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect row(at, at + ImVec2(ImGui::GetContentRegionAvail().x, kTitleBarHeight));
    // The controls first: where the title reaches them, they take the pointer.
    const float controls_left = panel_size_controls(in, row, edits);
    const float controls = controls_left - kTitleControlsGap;

    // A title that would run into the controls is cut short; the gap before
    // them is the drag handle's margin and may take the title's last glyph.
    const std::string name =
        cut_to_width(panel_kind_title(in.kind), controls_left - row.Min.x, kTitleTextSize);
    const float h = text_size(name, kTitleTextSize).y;
    ImGui::SetCursorScreenPos(ImVec2(row.Min.x, row.Min.y + (kTitleBarHeight - h) * 0.5f));
    ImGui::PushClipRect(row.Min, ImVec2(controls_left, row.Max.y), true);
    text_label(name, kTitleTextSize, TextFamily::Proportional, in.theme.plot_label);
    ImGui::PopClipRect();

    ImRect handle(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    handle.Expand(ImVec2(kHandleGrowX, kHandleGrowY));
    handle.Max.x = std::min(handle.Max.x, controls);
    handle.ClipWithFull(ImGui::GetCurrentWindow()->ClipRect);
    const ImGuiID id = drag_handle_id(in.kind);
    bool hovered = false, held = false;
    if (ImGui::ItemAdd(handle, id)) ImGui::ButtonBehavior(handle, id, &hovered, &held);
    if (hovered) ImGui::SetMouseCursor(kGrabCursor);
    if (held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        dragged = in.kind;
    } else if (!held && dragged == in.kind) {
        dragged.reset();
    }
}

}  // namespace ostrel
