/*
 * Draws the standalone bottom bar's device boxes and its Mute and Apply buttons, and keeps the
 * editor's AudioPrefs in step with the saved preferences. fill_once loads the device lists and the
 * preferences lazily, only while they are absent. Each frame the boxes edit the in-memory prefs
 * directly, and any change triggers a single save. A failed save restores the device fields, while
 * a successful one sets restart_pending, which is what shows Apply. Mute flips the shared
 * monitor-mute cell at once and then saves. audio_device_settings_width must follow the same order
 * of items as the drawing so the bar can reserve its room.
 */
#include "ostrel-plugin/devices/audio_device_settings.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/own_executable.hpp"
#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/widgets.hpp"

namespace ostrel {
namespace {

// Both gaps are 14 spaces wide.
constexpr const char* kMuteHover =
    "analyze only — output silence for the live input              (required when capturing "
    "system audio via a loopback device);              file playback stays audible";
constexpr const char* kApplyHover =
    "the audio backend is built at startup — relaunch to switch devices";
// The stored input value for "(system default)". input_shown maps it back to that text.
constexpr const char* kDefaultInput = "@default";

// An entry of a device box: its text and what choosing it stores (none:
// the value becomes absent).
struct DeviceItem {
    std::string text;
    std::optional<std::string> value;
};

std::vector<DeviceItem> input_items(const std::vector<std::string>& names) {
    // In the input box, "none" stores an absent value and "(system default)" stores kDefaultInput.
    std::vector<DeviceItem> items{{"none", std::nullopt}, {"(system default)", kDefaultInput}};
    for (const std::string& n : names) items.push_back({n, n});
    return items;
}

std::vector<DeviceItem> output_items(const std::vector<std::string>& names) {
    // In the output box, "default" is the absent value, so choosing it over a stored "@default"
    // clears the field.
    std::vector<DeviceItem> items{{"default", std::nullopt}};
    for (const std::string& n : names) items.push_back({n, n});
    return items;
}

std::string input_shown(const std::optional<std::string>& device) {
    if (!device) return "none";
    return *device == kDefaultInput ? "(system default)" : *device;
}

// The output box has no "(system default)": a stored "@default" shows as it is.
std::string output_shown(const std::optional<std::string>& device) {
    return device.value_or("default");
}

void show_message(EditorUiState& state, std::string text) {
    // Uses the error duration even for restart failures, because every caller reports a failure.
    state.toast = Toast{std::move(text), kErrorToastSeconds};
}

void separator_and_label(const char* label) {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    body_label(label, style_color(ImGuiCol_Text));
    ImGui::SameLine();
}

// A device box; true when an entry other than the current value was chosen,
// which then is the value.
bool device_combo(const char* id, const std::string& shown, const std::vector<DeviceItem>& items,
                  std::optional<std::string>& value) {
    // menu_entry gets whether each item is the current value, so the current entry is marked.
    // `chosen` points into `items`, which outlives this call.
    const DeviceItem* chosen = nullptr;
    combo_box(id, shown, kDeviceComboWidth, style_color(ImGuiCol_Text), [&] {
        for (const DeviceItem& item : items)
            if (menu_entry(item.text, item.value == value)) chosen = &item;
    });
    // Picking the entry that is already current is not a change, so nothing is saved and no
    // restart is offered.
    if (!chosen || chosen->value == value) return false;
    value = chosen->value;
    return true;
}

void fill_once(EditorUiState& state) {
    // Loaded only while absent, so edits made in later frames are not overwritten by a reload.
    if (!state.device_lists) state.device_lists = enumerate_device_lists();
    if (!state.audio_prefs) state.audio_prefs = load_audio_prefs();
}

// A choice that is not in the file is taken back, so that the boxes show
// what a restart would use and no restart is offered for it.
void save_device_choice(EditorUiState& state, const AudioPrefs& before) {
    AudioPrefs& prefs = *state.audio_prefs;
    if (const SaveResult saved = save_audio_prefs(prefs); !saved) {
        show_message(state, "audio settings save failed: " + saved.error().message());
        // Only the device fields are restored; monitor_mute keeps its in-memory value.
        prefs.input_device = before.input_device;
        prefs.output_device = before.output_device;
        return;
    }
    // Nothing clears restart_pending here, so switching back to the old device still leaves Apply
    // offered.
    state.restart_pending = true;
}

void toggle_mute(EditorUiState& state) {
    AudioPrefs& prefs = *state.audio_prefs;
    prefs.monitor_mute = !prefs.monitor_mute;
    // The cell is updated before saving, so muting acts even when the save fails.
    state.monitor_mute->store(prefs.monitor_mute);
    if (const SaveResult saved = save_audio_prefs(prefs); !saved)
        show_message(state, "audio settings save failed: " + saved.error().message());
}

void apply_restart(EditorUiState& state, fw::GuiContext& host) {
    const auto program = fw::own_executable();
    if (!program) {
        show_message(state, "restart failed: " + program.error());
        return;
    }
    if (!host.request_restart(program.value()))
        show_message(state, "restart failed: this host cannot start the program again");
}

// A separator, its label and its box.
float labelled_box_width(const char* label) {
    // Each of the three items (separator, label, box) is preceded by one item spacing, matching
    // separator_and_label's SameLine calls.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    return spacing + kVerticalSeparatorWidth + spacing + text_size(label, kBodyTextSize).x +
           spacing + kDeviceComboWidth;
}

}  // namespace

float audio_device_settings_width(const EditorUiState& state) {
    if (!standalone_mode) return 0;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float w =
        labelled_box_width("Input") + labelled_box_width("Output") + spacing + button_width("Mute");
    // Counted only while pending, just as the drawing returns before Apply otherwise.
    if (state.restart_pending) w += spacing + button_width("Apply (restart)");
    return w;
}

void audio_device_settings(EditorUiState& state, fw::GuiContext& host) {
    if (!standalone_mode) return;
    fill_once(state);
    AudioPrefs& prefs = *state.audio_prefs;
    // A copy taken before the boxes edit `prefs` in place, so a failed save can put the devices
    // back.
    const AudioPrefs before = prefs;
    bool changed = false;

    separator_and_label("Input");
    changed |= device_combo("##ostrel-Input-device", input_shown(prefs.input_device),
                            input_items(state.device_lists->inputs), prefs.input_device);
    separator_and_label("Output");
    changed |= device_combo("##ostrel-Output-device", output_shown(prefs.output_device),
                            output_items(state.device_lists->outputs), prefs.output_device);
    // One save covers both boxes, even if both changed in the same frame.
    if (changed) save_device_choice(state, before);

    ImGui::SameLine();
    if (selectable_button("Mute", prefs.monitor_mute)) toggle_mute(state);
    hover_text(kMuteHover);

    if (!state.restart_pending) return;
    ImGui::SameLine();
    if (plain_button("Apply (restart)")) apply_restart(state, host);
    hover_text(kApplyHover);
}

}  // namespace ostrel
