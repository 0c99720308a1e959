#include "ostrel-plugin/editor/audio_off_notice.hpp"

#include "ostrel-plugin/editor/defaults_save.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

void audio_off_update(EditorUiState& state, fw::GuiContext& host, PluginParams& params) {
    if (state.audio_off) return;
    const auto why = host.audio_stopped();
    if (!why) return;
    state.audio_off = *why + "; audio is off";
    state.restart_pending = true;
    // A session that loses its server may well be ending.
    write_pending_defaults(state, params);
    ui_request_repaint(ui());
}

}  // namespace ostrel
