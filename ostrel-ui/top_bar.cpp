/*
 * Builds the editor's top bar with ImGui inside a flow row, where each widget first reserves its
 * width so the row can wrap before drawing it. The theme and target combos fill their popups
 * through theme_menu and target_menu, which write straight into the InstanceState. The edit button
 * flips a bool kept in UI memory, while the size presets and Reset only set fields of PanelOutput
 * for the caller to act on. The zoom buttons step from the effective zoom the screen is drawn at,
 * not from the raw stored value.
 */
#include "ostrel-ui/top_bar.hpp"

#include <algorithm>
#include <cfloat>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panel_output.hpp"
#include "ostrel-ui/targets/target_menu_name.hpp"
#include "ostrel-ui/targets/targets_window.hpp"
#include "ostrel-ui/ui_zoom.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// The order here is the order of the theme popup's entries.
constexpr const char* kThemeNames[] = {"aurora", "solar", "graphite", "midnight",
                                       "slate",  "ember", "mono"};
constexpr float kThemeComboWidth = 86.0f;
constexpr float kTargetComboWidth = 150.0f;
// Caps only the target popup's height; its minimum width is the combo's width.
constexpr float kTargetPopupHeight = 440.0f;
constexpr float kZoomStep = 0.1f;
constexpr float kSizeGap = 4.0f;

// The button text and the window size requested when that button is pressed.
struct SizePreset {
    const char* label;
    SizeRequest size;
};
constexpr SizePreset kSizePresets[] = {
    {"S", {760, 560}},
    {"M", {1100, 740}},
    {"L", {1500, 950}},
};

// Reserving the text's measured width first lets the row wrap before the label;
// AlignTextToFramePadding lines it up vertically with the neighbouring buttons.
void row_label(FlowRow& row, const char* text, Color c) {
    flow_row_next(row, text_size(text, kBodyTextSize).x);
    ImGui::AlignTextToFramePadding();
    body_label(text, c);
}

// Reserves the button's width in the row, then returns true on the frame it is clicked.
bool row_button(FlowRow& row, const char* label, Color c) {
    flow_row_next(row, button_width(label));
    return text_button(label, c);
}

void zoom_controls(FlowRow& row, InstanceState& instance, Color c) {
    // The value the screen is drawn at, so the steps start from what is
    // seen; a change shows from the next frame.
    const float z = effective_ui_zoom(instance.ui_zoom);
    // Example: an effective zoom of 0.75 steps to max(0.65, 0.7) = 0.7; a stored NaN shows as 1.0
    // and steps to 0.9.
    if (row_button(row, "A−", c)) instance.ui_zoom = std::max(z - kZoomStep, kUiZoomMin);
    // The "###" part keeps the button's ImGui ID fixed while its visible text changes, e.g. from
    // "100%" to "120%".
    const std::string percent = fmt::format("{:.0f}%###ostrel-zoom-reset", z * 100.0f);
    if (row_button(row, percent.c_str(), c)) instance.ui_zoom = 1.0f;
    hover_text("reset to 100%");
    // Example: 1.95 steps to min(2.05, 2.0) = 2.0.
    if (row_button(row, "A+", c)) instance.ui_zoom = std::min(z + kZoomStep, kUiZoomMax);
}

}  // namespace

void theme_menu(InstanceState& instance) {
    for (const char* name : kThemeNames) {
        if (menu_entry(name, instance.theme == name)) instance.theme = name;
    }
}

void target_menu(std::span<const ReferenceTarget> targets, const ReferenceTarget* selected,
                 InstanceState& instance) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ReferenceTarget& t = targets[i];
        // The per-index ID keeps entries with the same display name from clashing in ImGui's ID
        // stack.
        ImGui::PushID(static_cast<int>(i));
        // Only the selected entry shows as selected, also when a user target
        // shares its id with a built-in one.
        if (menu_entry(target_menu_name(t.name), &t == selected)) {
            // The instance stores the target's kind and id, not its index in the list.
            instance.target = {t.builtin ? TargetRefKind::BuiltIn : TargetRefKind::User, t.id};
        }
        ImGui::PopID();
    }
}

void top_bar(InstanceState& instance, const Theme& theme, const ReferenceTarget* selected,
             std::span<const ReferenceTarget> targets, PanelOutput& output) {
    // Button and combo texts in text_dim read on the widget fills; the
    // labels between them stand on the background in plot_label.
    const Color c = theme.text_dim;
    const Color label = theme.plot_label;
    FlowRow row = flow_row_begin();

    flow_row_next(row, kThemeComboWidth);
    // The combo preview is the stored theme string itself.
    combo_box("##theme", instance.theme, kThemeComboWidth, c, [&] { theme_menu(instance); });

    flow_row_next(row, kTargetComboWidth);
    // This must come right before the combo so that it applies to the combo's popup window.
    ImGui::SetNextWindowSizeConstraints(ImVec2(kTargetComboWidth, 0),
                                        ImVec2(FLT_MAX, kTargetPopupHeight));
    // The placeholder text is shown when the instance names no target in the list.
    combo_box("##target", selected ? target_menu_name(selected->name) : "target…",
              kTargetComboWidth, c, [&] { target_menu(targets, selected, instance); });

    if (row_button(row, "✎", c)) {
        // The open flag lives in UI memory under kTargetEditorOpenId rather than in the instance,
        // and starts false the first time it is read.
        bool& open = ui_memory<bool>(ui(), kTargetEditorOpenId, false);
        open = !open;
    }
    hover_text("edit reference targets");

    row_label(row, "size", label);
    for (const SizePreset& preset : kSizePresets) {
        // This only records the requested size; the caller performs the resize.
        if (row_button(row, preset.label, c)) output.size_request = preset.size;
    }
    // The extra gap separates the size presets from the text zoom controls.
    flow_row_space(row, kSizeGap);

    row_label(row, "text", label);
    zoom_controls(row, instance, c);

    flow_row_next(row, button_width("Reset"));
    // Reset is drawn with plain_button, not in text_dim like the other buttons; it only sets the
    // output flag.
    if (plain_button("Reset")) output.reset = true;
}

}  // namespace ostrel
