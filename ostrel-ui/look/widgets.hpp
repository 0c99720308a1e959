#pragma once
// Labels and buttons placed by the layout, in the program's text styles, and
// logged like painted text. Texts are in the given colour, and drawn in
// visual order (visual_order); buttons' own labels are the program's words.
#include <limits>
#include <string>
#include <string_view>

#include <imgui.h>

#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/paint.hpp"

namespace ostrel {

// The toolkit's small text style: the proportional family at this size.
inline constexpr float kSmallTextSize = 10.0f;

// A label widget in the small text style; it takes a line of layout space.
void small_label(std::string_view text, Color c);

// A label in the default text style.
void body_label(std::string_view text, Color c);

// A label in the strong style: the bold family, at the default size unless
// one is given.
void strong_label(std::string_view text, Color c, float size = kBodyTextSize);

// A label of any family and size.
void text_label(std::string_view text, float size, TextFamily family, Color c);

// A button drawn as selected or as a plain label; true on a click.
bool selectable_button(const char* label, bool selected);

// A button in the toolkit's default look; true on a click.
bool plain_button(const char* label);

// A button whose text is in colour c; true on a click.
bool text_button(const char* label, Color c);

// An entry of a menu or combo popup, drawn as selected or not; true on a
// click. The label is shown on one line (one_line_name) and otherwise as it
// is ("##" in a user's name is no id separator); as given, it is also the
// entry's id within the current id scope. It spans the popup, or is `width`
// points wide (at least its text) when that is given, leaving room beside it
// on its line.
bool menu_entry(std::string_view label, bool selected, float width = 0);

// Paints the face text of a combo box whose frame began at `at`, on one
// line.
void combo_box_face(ImVec2 at, float width, std::string_view shown, Color c);

// A combo box `width` points wide whose closed face shows `shown` in colour
// c whatever is chosen; while it is open, menu() fills its popup. The
// toolkit paints a combo's own preview in one colour for every combo, so the
// face's text is painted over the frame instead. The popup keeps the
// toolkit's default padding also inside a window that has none.
template <typename Menu>
void combo_box(const char* id, std::string_view shown, float width, Color c, Menu menu) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetNextItemWidth(width);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGuiStyle().WindowPadding);
    const bool open = ImGui::BeginCombo(id, nullptr);
    ImGui::PopStyleVar();
    if (open) {
        menu();
        ImGui::EndCombo();
    }
    combo_box_face(at, width, shown, c);
}

// Text fields edit `text` in logical order and show it so while it is being
// edited; otherwise a right-to-left text is shown in visual order.

// A single-line text field `width` points wide bound to `text`, showing
// `hint` in the disabled text colour while it is empty. True in the frame in
// which Enter ended the edit (the field then gives up keyboard focus).
bool text_field(const char* id, const char* hint, std::string& text, float width);

// A single-line text field bound to `text`, `width` points wide (the
// toolkit's default width when 0). True in every frame that changed it.
bool line_field(const char* id, std::string& text, float width = 0);

// The hover text of the last item, shown while the pointer is over it.
void hover_text(std::string_view text);

// A horizontal row that wraps: an item goes on the current line when it
// fits before the right edge of the region the row began in, else it starts
// the next line. A row given a bottom edge ends at the first item that would
// start a line reaching below it or that is wider than the region: that
// item and all after it are left out.
struct FlowRow {
    float right = 0;  // screen x of the region's right edge
    bool first = true;
    float gap = 0;  // space before the next item beyond the item spacing
    float bottom = std::numeric_limits<float>::infinity();  // screen y
    bool ended = false;
};

FlowRow flow_row_begin();
// A row whose lines, each one framed item high, end above screen y `bottom`.
FlowRow flow_row_begin_above(float bottom);
// Places the layout cursor for the next item, `width` points wide; false,
// placing nothing, when the item is left out.
bool flow_row_next(FlowRow& row, float width);
// Adds space before the next item when it stays on the same line.
inline void flow_row_space(FlowRow& row, float points) { row.gap += points; }
// The width of a button with this label in the current font.
float button_width(const char* label);
// The toolkit's style colour `slot` as it stands now, as the program's colour.
Color style_color(ImGuiCol slot);
// What the toolkit's vertical separator takes of a row.
inline constexpr float kVerticalSeparatorWidth = 1;

}  // namespace ostrel
