#pragma once
// What the editor's per-frame callback holds besides the editor's own state.
#include "framework/editor_window_state.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

struct EditorFrameShared {
    fw::EditorWindowState& window;
    PendingSize& pending;
    PluginParams& params;
};

}  // namespace ostrel
