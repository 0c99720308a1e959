/*
 * Wraps toolkit labels, buttons, menu entries and text fields so their texts are drawn in visual
 * order in the program's fonts and colours. Each drawn text is recorded with text_log_note, giving
 * its screen rect, family, size, colour and origin. Buttons are drawn by the toolkit and then
 * noted while the last item rect is still theirs. Text fields go through line_input, and FlowRow
 * carries state across flow_row_next calls to decide wrapping and cut-off.
 */
#include "ostrel-ui/look/widgets.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "ostrel-ui/look/one_line_name.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/visual_order.hpp"

namespace ostrel {
namespace {

// Logs a button's text where the toolkit drew it, in its text colour, and
// asks for its glyphs.
void note_button(const char* label) {
    // Only the part before any "##" id suffix is shown, so only that part is logged and has its
    // glyphs requested.
    const std::string_view shown(label, ImGui::FindRenderedTextEnd(label));
    // With no active text log there is nothing to record a rect in, so only the glyphs are asked
    // for.
    if (!text_log_current()) {
        text_glyphs_note(shown);
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // The text area is the item rect shrunk by the frame padding on each side; e.g. a 100×20 item
    // with 4×3 padding gives a 92×14 area.
    const ImRect text(item.Min + style.FramePadding, item.Max - style.FramePadding);
    text_log_note(shown, text, TextFamily::Proportional, ImGui::GetFontSize(),
                  style_color(ImGuiCol_Text), TextOrigin::Button);
}

// A single-line field that the toolkit edits and draws in logical order.
// While it is not being edited, a text with right-to-left letters is drawn
// over it in visual order instead, where the toolkit would draw it; the
// frame in which a click starts the edit still shows that.
bool line_input(const char* id, const char* hint, std::string& text, ImGuiInputTextFlags flags) {
    // While this field is the active item, the toolkit's own logical-order drawing is left as it
    // is.
    const bool reorder = ImGui::GetActiveID() != ImGui::GetID(id) && has_right_to_left(text);
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    // A fully transparent text colour hides the toolkit's own drawing of the text, while the frame
    // is still drawn; the real colour was read just above for the overlay.
    if (reorder) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 0));
    const bool result = ImGui::InputTextWithHint(id, hint, &text, flags);
    text_glyphs_note(text);
    // Without reordering nothing was pushed, so returning here keeps the style stack balanced.
    if (!reorder) return result;
    ImGui::PopStyleColor();
    std::string storage;
    const std::string_view shown = visual_order(text, storage);
    const ImRect frame(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Clipping to the frame keeps a long reordered text from spilling past the field.
    const ImVec4 clip(frame.Min.x, frame.Min.y, frame.Max.x, frame.Max.y);
    ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                                        frame.Min + ImGui::GetStyle().FramePadding, color,
                                        shown.data(), shown.data() + shown.size(), 0.0f, &clip);
    return result;
}

}  // namespace

// Draws the visual-order form but logs the logical text, at the item rect the toolkit just gave
// the label.
void text_label(std::string_view text, float size, TextFamily family, Color c) {
    std::string storage;
    const std::string_view shown = visual_order(text, storage);
    ImGui::PushFont(text_font(family, size));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(im_color(c)));
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    text_log_note(text, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), family, size, c,
                  TextOrigin::Label);
}

void small_label(std::string_view text, Color c) {
    text_label(text, kSmallTextSize, TextFamily::Proportional, c);
}

void body_label(std::string_view text, Color c) {
    text_label(text, kBodyTextSize, TextFamily::Proportional, c);
}

void strong_label(std::string_view text, Color c, float size) {
    text_label(text, size, TextFamily::SgBold, c);
}

// An unselected button gets a transparent fill so it reads as a label; hover and press take the
// header colours in both states.
bool selectable_button(const char* label, bool selected) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleColor(ImGuiCol_Button,
                          selected ? style.Colors[ImGuiCol_Header] : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, style.Colors[ImGuiCol_HeaderHovered]);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, style.Colors[ImGuiCol_HeaderActive]);
    const bool clicked = ImGui::Button(label);
    ImGui::PopStyleColor(3);
    note_button(label);
    return clicked;
}

bool plain_button(const char* label) {
    const bool clicked = ImGui::Button(label);
    note_button(label);
    return clicked;
}

bool text_button(const char* label, Color c) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(im_color(c)));
    const bool clicked = ImGui::Button(label);
    note_button(label);
    // The colour is popped only after note_button, so the log records the text in colour c.
    ImGui::PopStyleColor();
    return clicked;
}

bool menu_entry(std::string_view label, bool selected, float width) {
    const std::string shown = one_line_name(label);
    std::string storage;
    const std::string_view drawn = visual_order(shown, storage);
    const char* end = drawn.data() + drawn.size();
    const ImVec2 size = ImGui::CalcTextSize(drawn.data(), end);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The Selectable's own label is a fixed hidden id, so the entry's id comes from the pushed
    // label and a "##" in it is no separator.
    ImGui::PushID(label.data(), label.data() + label.size());
    // Without a width the entry's layout width is its text's and its
    // highlight spans the popup.
    const bool clicked =
        width > 0 ? ImGui::Selectable("##menu-entry", selected, ImGuiSelectableFlags_None,
                                      ImVec2(std::max(width, size.x), size.y))
                  : ImGui::Selectable("##menu-entry", selected, ImGuiSelectableFlags_SpanAvailWidth,
                                      size);
    ImGui::PopID();
    // The text is drawn by hand at the cursor position saved before the Selectable, so it lies
    // over the highlight; the colour read here is also the one logged.
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    ImGui::GetWindowDrawList()->AddText(at, text, drawn.data(), end);
    text_log_note(shown, ImRect(at, at + size), TextFamily::Proportional, ImGui::GetFontSize(),
                  color_of(text), TextOrigin::Button);
    return clicked;
}

void combo_box_face(ImVec2 at, float width, std::string_view shown, Color c) {
    const float h = ImGui::GetFrameHeight();
    const float pad = ImGui::GetStyle().FramePadding.x;
    // Up to the arrow button, which is one frame height wide.
    const ImRect area(at + ImVec2(pad, 0), at + ImVec2(width - h, h));
    paint_text(painter_for(area), ImVec2(area.Min.x, area.GetCenter().y), TextAnchor::LeftCenter,
               one_line_name(shown), ImGui::GetFontSize(), c);
}

bool text_field(const char* id, const char* hint, std::string& text, float width) {
    ImGui::SetNextItemWidth(width);
    const bool entered = line_input(id, hint, text, ImGuiInputTextFlags_EnterReturnsTrue);
    // While the field is empty, the hint is logged in the disabled text colour; otherwise the text
    // is logged in the normal colour.
    const bool empty = text.empty();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const std::string_view shown = empty ? std::string_view(hint) : std::string_view(text);
    text_log_note(shown, ImRect(item.Min + style.FramePadding, item.Max - style.FramePadding),
                  TextFamily::Proportional, ImGui::GetFontSize(),
                  style_color(empty ? ImGuiCol_TextDisabled : ImGuiCol_Text), TextOrigin::Label);
    return entered;
}

bool line_field(const char* id, std::string& text, float width) {
    if (width > 0) ImGui::SetNextItemWidth(width);
    return line_input(id, nullptr, text, ImGuiInputTextFlags_None);
}

void hover_text(std::string_view text) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    body_label(text, style_color(ImGuiCol_Text));
    ImGui::EndTooltip();
}

FlowRow flow_row_begin() {
    FlowRow row;
    // The right edge is fixed when the row begins, so every later item is measured against the
    // region the row started in.
    row.right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    return row;
}

FlowRow flow_row_begin_above(float bottom) {
    FlowRow row = flow_row_begin();
    row.bottom = bottom;
    return row;
}

bool flow_row_next(FlowRow& row, float width) {
    if (row.ended) return false;
    const float spacing = ImGui::GetStyle().ItemSpacing.x + row.gap;
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Later items stay on the line when the previous item's end plus spacing plus width fits; e.g.
    // an end at x=300, spacing 8 and width 90 stays on a row whose right is 400 but wraps at 390.
    const bool same_line =
        !row.first && window->DC.CursorPosPrevLine.x + spacing + width <= row.right;
    // Only an item that would start a new line is checked, and only when a bottom was given; the
    // default infinite bottom never ends a row.
    if (!same_line && std::isfinite(row.bottom)) {
        const bool too_low = window->DC.CursorPos.y + ImGui::GetFrameHeight() > row.bottom;
        const bool too_wide = window->DC.CursorPos.x + width > row.right;
        row.ended = too_low || too_wide;
        if (row.ended) return false;
    }
    // A gap added with flow_row_space counts only on the same line; it is reset below after every
    // placed item.
    if (same_line) ImGui::SameLine(0, spacing);
    row.first = false;
    row.gap = 0;
    return true;
}

float button_width(const char* label) {
    // The true argument makes the measure ignore any "##" suffix, and frame padding is added on
    // both sides.
    return ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

Color style_color(ImGuiCol slot) { return color_of(ImGui::GetColorU32(slot)); }

}  // namespace ostrel
