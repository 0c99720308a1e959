#pragma once
// What the editor does when the host's audio stream ends by itself (the JACK
// server stopped): the window stays, the defaults still waiting are written
// at once, the message line says why and that the audio is off for as long
// as the window lasts (another message takes the line for its time), and
// "Apply (restart)" is offered to start the program afresh.
#include "framework/editor.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

// Once per frame, before the bottom bar; asks the host only until it has
// said. Takes the instance lock, which the caller must not hold.
void audio_off_update(EditorUiState& state, fw::GuiContext& host, PluginParams& params);

}  // namespace ostrel
