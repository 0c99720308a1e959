#pragma once
// The central area's work in every frame: the only place where the editor
// takes data from the audio side. It drains the sample ring into the
// history, takes the newest snapshot, advances the panels' analysis, draws
// the panel area under the instance lock, saves the defaults when they
// changed and then carries out what the panels asked for (a measurement
// reset, target changes, a window size). A frame whose audio can change the
// picture (repaint_watch.hpp) asks for a repaint, so the meters move with
// the pointer still and the window rests in steady silence.
#include <cstddef>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-plugin/editor/editor_frame_shared.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-ui/panel_output.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

inline constexpr float kTargetToastSeconds = 6.0f;

// Empties the drain buffer (keeping its storage), moves every waiting frame
// of the sample ring into it and appends them to the history. Returns how
// many frames came.
std::size_t drain_sample_ring(EditorUiState& editor);

// Sets the GUI context's zoom to the stored zoom as the screen uses it
// (effective_ui_zoom), from the next frame on.
void apply_ui_zoom(UiContext& ui, const InstanceState& instance);

// What the panels asked for, after the instance lock is released: a reset
// (the audio side's request cell and the panels' histories), the target
// actions in order (a failure shows for kTargetToastSeconds; the target list
// is rebuilt after them in any case) and a size request, passed on
// unclamped.
void carry_out_panel_output(EditorUiState& editor, const PanelOutput& output,
                            const EditorFrameShared& shared);

// `central` is the whole central area (margins included) in points, `content`
// the inset region the panel area is drawn in; `bottom_bar_height` is what
// the resize corner adds to the size it asks for.
void editor_update(UiContext& ui, EditorUiState& editor, const EditorFrameShared& shared,
                   const ImRect& central, const ImRect& content, float bottom_bar_height);

}  // namespace ostrel
