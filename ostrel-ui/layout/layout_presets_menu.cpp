#include "ostrel-ui/layout/layout_presets_menu.hpp"

#include <imgui.h>

#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"

namespace ostrel {

void preset_row(const LayoutPreset& preset, LayoutState& layout, const Theme& theme,
                std::optional<std::size_t>& delete_request, std::size_t index) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The "×" is as high as the name's line, so both texts share it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, 0));
    const float remove_width = button_width("×");
    const float spacing = style.ItemSpacing.x;
    // The name fills the popup up to the "×" at its right edge.
    const float name_width = ImGui::GetContentRegionAvail().x - remove_width - spacing;
    if (menu_entry(preset.name, false, name_width)) layout = preset.layout;
    ImGui::SameLine(0, spacing);
    if (text_button("×##delete-preset", theme.text_dim)) delete_request = index;
    ImGui::PopStyleVar();
    hover_text("delete preset");
}

void preset_menu(LayoutState& layout, std::vector<LayoutPreset>& presets, const Theme& theme,
                 bool& dirty) {
    if (menu_entry("Default", false)) layout = LayoutState{};
    if (menu_entry("Compact 1×1", false)) layout = compact_layout();
    if (presets.empty()) return;
    ImGui::Separator();
    std::optional<std::size_t> delete_request;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // Presets may share a name: each row has its own id scope.
        ImGui::PushID(static_cast<int>(i));
        preset_row(presets[i], layout, theme, delete_request, i);
        ImGui::PopID();
    }
    if (delete_request) {
        presets.erase(presets.begin() + static_cast<std::ptrdiff_t>(*delete_request));
        dirty = true;
    }
}

}  // namespace ostrel
