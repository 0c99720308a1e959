#pragma once
// The audio device settings in the bottom bar of the standalone application:
// the input and output device boxes, "Mute" and, once a device choice is in
// "audio.json", "Apply (restart)". The audio backend is built at start-up,
// so a device choice only rewrites "audio.json" and takes effect in a new
// process; "Mute" acts at once through the monitor-mute cell. A save that
// fails is shown on the message line; a device choice that could not be
// saved is taken back and offers no restart.
#include "framework/editor.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"

namespace ostrel {

inline constexpr float kDeviceComboWidth = 140;  // points

// Once per frame inside the bottom bar, after the file controls; draws and
// does nothing outside standalone mode. On its first frame it fills the
// device lists (unless they are there already) and reads "audio.json".
// "Apply (restart)" asks `host` to start the program's own file again; when
// that file cannot be found or started, it says so and the editor runs on.
void audio_device_settings(EditorUiState& state, fw::GuiContext& host);

// The points these settings take of the bar's row, each item with the item
// spacing before it; 0 outside standalone mode.
float audio_device_settings_width(const EditorUiState& state);

}  // namespace ostrel
