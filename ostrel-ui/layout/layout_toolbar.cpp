#include "ostrel-ui/layout/layout_toolbar.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "common/white_space.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-ui/layout/grid_packer.hpp"
#include "ostrel-ui/layout/layout_presets_menu.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// Every item of the row is centred on a line as high as a chip.
constexpr float kLineHeight = 21.0f;
constexpr float kGroupGap = 6.0f;

constexpr float kChipWidthPerByte = 5.4f;
constexpr float kChipPadding = 22.0f;
constexpr float kChipDotRoom = 9.0f;  // the dot of a chip that is on
constexpr float kChipRadius = 11.0f;
constexpr float kChipDotX = 11.0f;
constexpr float kChipDotRadius = 2.0f;
constexpr float kChipTextXOn = 19.0f;
constexpr float kChipTextXOff = 11.0f;
constexpr float kChipTextSize = 10.5f;

constexpr float kCaptionSize = 8.5f;  // "GRID" and "ROW"
constexpr float kCellSize = 17.0f;
constexpr float kCellRadius = 4.0f;
constexpr float kValueTextSize = 9.0f;  // the cells' numbers and the row unit

constexpr auto kRowHeightMin = static_cast<std::uint16_t>(kRowUnitMin);
constexpr auto kRowHeightMax = static_cast<std::uint16_t>(kRowUnitMax);
constexpr std::uint16_t kRowHeightStep = 8;

constexpr float kPresetComboWidth = 96.0f;
constexpr float kNameFieldWidth = 110.0f;

// Texts painted beside their item are clipped only by the window, so that
// a glyph reaching past its item's edge is not cut.
Painter window_painter() {
    return painter_for(ImRect(ImVec2(-FLT_MAX, -FLT_MAX), ImVec2(FLT_MAX, FLT_MAX)));
}

struct LineItem {
    ImRect rect;
    bool hovered = false;
    bool clicked = false;
};

// An item `width` wide that takes the whole line in the layout and senses
// clicks on a rect `height` high at the line's vertical centre.
LineItem line_item(const char* id, float width, float height) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 at = window->DC.CursorPos;
    const float top = at.y + (kLineHeight - height) * 0.5f;
    LineItem item{ImRect(ImVec2(at.x, top), ImVec2(at.x + width, top + height))};
    ImGui::ItemSize(ImVec2(width, kLineHeight));
    const ImGuiID item_id = window->GetID(id);
    if (!ImGui::ItemAdd(item.rect, item_id)) return item;
    bool held = false;
    item.clicked = ImGui::ButtonBehavior(item.rect, item_id, &item.hovered, &held);
    return item;
}

// A label centred on the line, at the layout cursor.
void caption_here(std::string_view text, float size, TextFamily family, Color c) {
    const float width = text_size(text, size, family).x;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, kLineHeight));
    paint_text(window_painter(), at + ImVec2(0, kLineHeight * 0.5f), TextAnchor::LeftCenter, text,
               size, c, family);
}

// The items of a group after its first, which the row placed for the group
// as a whole: each on the same line, so that the group wraps as one.
void next_in_group() { ImGui::SameLine(); }

// The width of items laid side by side at the toolkit's spacing.
float group_width(std::initializer_list<float> widths) {
    float total = 0;
    for (float w : widths) total += w;
    return total + ImGui::GetStyle().ItemSpacing.x * static_cast<float>(widths.size() - 1);
}

bool row_button(FlowRow& row, const char* label, Color c) {
    flow_row_next(row, button_width(label));
    return text_button(label, c);
}

float chip_width(std::string_view name, bool on) {
    const float width = static_cast<float>(name.size()) * kChipWidthPerByte + kChipPadding;
    return on ? width + kChipDotRoom : width;
}

void panel_chip(FlowRow& row, LayoutState& layout, PanelKind kind, const Theme& theme) {
    const std::string_view name = panel_kind_title(kind);
    const auto entry = layout.enabled.find(kind);
    const bool on = entry == layout.enabled.end() || entry->second;
    const float width = chip_width(name, on);
    flow_row_next(row, width);
    ImGui::PushID(static_cast<int>(kind));
    const LineItem chip = line_item("##panel-chip", width, kLineHeight);
    ImGui::PopID();

    const Painter p = painter_for(chip.rect);
    const Stroke outline{1.0f, chip.hovered ? theme.accent : theme.grid_strong};
    paint_rect(p, chip.rect, kChipRadius, on ? theme.accent_soft : Color{}, outline);
    const float middle = chip.rect.GetCenter().y;
    if (on)
        paint_circle(p, ImVec2(chip.rect.Min.x + kChipDotX, middle), kChipDotRadius, theme.accent);
    const float text_x = chip.rect.Min.x + (on ? kChipTextXOn : kChipTextXOff);
    paint_text(window_painter(), ImVec2(text_x, middle), TextAnchor::LeftCenter, name,
               kChipTextSize, chip.hovered || on ? theme.text : theme.text_dim);
    if (chip.clicked) layout.enabled[kind] = !on;
}

// "GRID" and its eight cells, kept on one line.
void column_cells(FlowRow& row, LayoutState& layout, const Theme& theme) {
    const float caption_width = text_size("GRID", kCaptionSize, TextFamily::Monospace).x;
    flow_row_next(row, group_width({caption_width, kCellSize, kCellSize, kCellSize, kCellSize,
                                    kCellSize, kCellSize, kCellSize, kCellSize}));
    caption_here("GRID", kCaptionSize, TextFamily::Monospace, theme.text_faint);
    const std::uint8_t cols = grid_columns(layout);
    for (std::uint8_t k = 1; k <= kGridMaxColumns; ++k) {
        next_in_group();
        ImGui::PushID(k);
        const LineItem cell = line_item("##grid-columns", kCellSize, kCellSize);
        ImGui::PopID();
        const bool current = k == cols;
        if (current) paint_rect(painter_for(cell.rect), cell.rect, kCellRadius, theme.border);
        paint_text(window_painter(), cell.rect.GetCenter(), TextAnchor::CenterCenter,
                   std::to_string(k), kValueTextSize, current ? theme.text : theme.text_dim,
                   TextFamily::Monospace);
        if (cell.clicked) layout.columns = k;
    }
}

// "ROW", "−", the row unit and "+", kept on one line.
void row_unit_steps(FlowRow& row, LayoutState& layout, const Theme& theme) {
    const std::uint16_t rh = std::clamp(layout.row_height, kRowHeightMin, kRowHeightMax);
    const std::string shown = fmt::format("{}px", rh);
    flow_row_next(
        row, group_width(
                 {text_size("ROW", kCaptionSize, TextFamily::Monospace).x, button_width("−"),
                  text_size(shown, kValueTextSize, TextFamily::Monospace).x, button_width("+")}));
    caption_here("ROW", kCaptionSize, TextFamily::Monospace, theme.text_faint);
    next_in_group();
    if (plain_button("−##row-height")) {
        layout.row_height =
            std::max(static_cast<std::uint16_t>(rh - kRowHeightStep), kRowHeightMin);
    }
    next_in_group();
    caption_here(shown, kValueTextSize, TextFamily::Monospace, theme.text_dim);
    next_in_group();
    if (plain_button("+##row-height")) {
        layout.row_height =
            std::min(static_cast<std::uint16_t>(rh + kRowHeightStep), kRowHeightMax);
    }
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// "Save…", or while a name is being typed its field with "✓" and "×".
// True when a preset was added to the list.
bool naming_controls(FlowRow& row, std::optional<std::string>& naming, const LayoutState& layout,
                     std::vector<LayoutPreset>& presets, const Theme& theme) {
    if (!naming) {
        if (row_button(row, "Save…", theme.text_dim)) naming.emplace();
        hover_text("save the current arrangement as a preset");
        return false;
    }
    flow_row_next(row, kNameFieldWidth);
    const bool entered = text_field("##preset-name", "preset name", *naming, kNameFieldWidth);
    const bool confirmed = row_button(row, "✓", theme.accent);
    if (entered || confirmed) {
        // A blank name saves nothing and leaves the field open.
        const std::string_view name = trim_white_space(*naming);
        if (!name.empty()) {
            presets.push_back({std::string(name), layout});
            naming.reset();
            return true;
        }
    }
    if (row_button(row, "×##cancel-naming", theme.text_dim) || escape_pressed()) naming.reset();
    return false;
}

// The working copy of the presets, read from the file once per GUI context.
std::vector<LayoutPreset>& presets_in_memory() {
    auto& presets =
        ui_memory<std::optional<std::vector<LayoutPreset>>>(ui(), kLayoutPresetsId, std::nullopt);
    if (!presets) presets = load_layout_presets();
    return *presets;
}

}  // namespace

void layout_toolbar(InstanceState& instance, const Theme& theme) {
    LayoutState& layout = instance.layout;
    std::vector<LayoutPreset>& presets = presets_in_memory();
    auto& naming = ui_memory<std::optional<std::string>>(ui(), kLayoutNamingId, std::nullopt);
    bool dirty = false;

    // Buttons, the combo and the text field are as high as the line.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(padding.x, (kLineHeight - ImGui::GetFontSize()) * 0.5f));
    FlowRow row = flow_row_begin();
    for (const PanelKind kind : kAllPanelKinds) panel_chip(row, layout, kind, theme);
    flow_row_space(row, kGroupGap);
    column_cells(row, layout, theme);
    flow_row_space(row, kGroupGap);
    row_unit_steps(row, layout, theme);

    flow_row_next(row, kPresetComboWidth);
    combo_box("##layout-preset", "layout", kPresetComboWidth, theme.text_dim, [&] {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
        preset_menu(layout, presets, theme, dirty);
        ImGui::PopStyleVar();
    });
    if (naming_controls(row, naming, layout, presets, theme)) dirty = true;
    ImGui::PopStyleVar();

    if (dirty) (void)save_layout_presets(presets);
}

}  // namespace ostrel
