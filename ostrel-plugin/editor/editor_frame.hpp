#pragma once
// What the editor does when its window opens and on every frame: the resize
// self-test and trace, the bottom bar with the analysis-source choice, and
// the central area.
#include <cstdint>

#include "framework/editor.hpp"
#include "framework/editor_window_state.hpp"
#include "ostrel-plugin/editor/editor_frame_shared.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/file-road/file_controls.hpp"
#include "ostrel-plugin/plugin_params.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

// Installs the embedded fonts, starts the update check (once per process)
// and, when the stored size is below kEditorSmallestStoredSize, asks for
// kEditorDefaultSize.
void editor_open_hook(UiContext& ui, fw::EditorWindowState& window, PendingSize& pending);

// The bottom bar, then the central area with `editor_update`.
void editor_frame(UiContext& ui, fw::GuiContext& setter, EditorUiState& state,
                  const EditorFrameShared& shared);

// While "OSTREL_AUTO_RESIZE" is set: the 120th frame asks for 760 x 560, the
// 240th for 1500 x 950, and every 60th frame writes a trace line.
void resize_self_test(UiContext& ui, EditorUiState& state, const EditorFrameShared& shared);

// Where the bottom bar's items go in a window `width` points wide: all on
// one line where they fit with the message whole and the file label cut to
// no less than kBarLabelLeastRoom; else the device settings and the
// version on a second line, below the file section.
inline constexpr float kBarLabelLeastRoom = 120;  // points
struct BottomBarLayout {
    int lines = 1;
    FileRowWidths file;            // what the file section takes, as laid out
    float file_section_right = 0;  // screen x the file section ends before
};
BottomBarLayout bottom_bar_layout(const EditorUiState& state, float width);
float bottom_bar_height(const BottomBarLayout& layout);

void bottom_bar(fw::GuiContext& setter, EditorUiState& state, PluginParams& params,
                const BottomBarLayout& layout);
void analysis_settings_panel(fw::GuiContext& setter, PluginParams& params);

// Sets "Analyze" through the host context; nothing when it already has that
// value.
void set_analysis_source(fw::GuiContext& setter, PluginParams& params, std::int32_t value);

}  // namespace ostrel
