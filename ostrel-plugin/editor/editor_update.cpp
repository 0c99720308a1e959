/*
 * Runs the central area's work each frame in a fixed order. It drains audio frames and takes the
 * snapshot, then updates the analysis modules, then draws the panels and saves defaults under the
 * instance lock. Only after that lock is released does it act on the panels' output and run the
 * resize corner. Target actions change the store first, and the flat target list is rebuilt from
 * it afterward.
 */
#include "ostrel-plugin/editor/editor_update.hpp"

#include <chrono>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

#include "ostrel-plugin/editor/defaults_save.hpp"
#include "ostrel-plugin/editor/non_finite_notice.hpp"
#include "ostrel-plugin/editor/repaint_watch.hpp"
#include "ostrel-plugin/editor/resize_corner.hpp"
#include "ostrel-ui/editor_draw.hpp"
#include "ostrel-ui/panel_input.hpp"
#include "ostrel-ui/ui_zoom.hpp"

namespace ostrel {
namespace {

// Below this the context's zoom is taken to be the stored one already.
constexpr float kZoomTolerance = 0.001f;

// The lambda has to return TargetResult from both branches for std::visit to compile. Upsert goes
// to target_store_upsert, and every other alternative is treated as a delete by id.
TargetResult carry_out(TargetStore& store, const TargetAction& action) {
    return std::visit(
        [&](const auto& change) {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, TargetAction::Upsert>) {
                return target_store_upsert(store, change.target);
            } else {
                return target_store_delete(store, change.id);
            }
        },
        action.change);
}

void carry_out_target_actions(EditorUiState& editor, const std::vector<TargetAction>& actions) {
    // With no actions the target list is not rebuilt.
    if (actions.empty()) return;
    for (const TargetAction& action : actions) {
        // A failure does not stop the later actions. Each failure replaces the toast, so only the
        // last failure's text is shown.
        if (auto done = carry_out(editor.target_store, action); !done) {
            editor.toast = Toast{"target save failed: " + target_error_text(done.error()),
                                 kTargetToastSeconds};
        }
    }
    // The list is rebuilt even if every action failed, so it always matches the store.
    editor.targets = targets_concat(editor.target_store.builtins, editor.target_store.users);
}

// The panel area, drawn while the instance is locked; the defaults are
// saved under the same lock, so the file holds what was drawn.
PanelOutput draw_panels(UiContext& ui, EditorUiState& editor, PluginParams& params,
                        const MeterSnapshot& snapshot, double sample_rate, const ImRect& content) {
    // The lock is held across zoom, drawing and the defaults save until this function returns.
    std::lock_guard lock(params.instance_mutex);
    InstanceState& instance = params.instance;
    apply_ui_zoom(ui, instance);
    PanelOutput output;
    // A content area with zero width or height draws nothing and returns an empty output, with no
    // reset, actions or size request. The defaults save still ticks.
    if (content.GetWidth() > 0 && content.GetHeight() > 0) {
        const PanelInput input{snapshot, editor.sample_history, editor.targets, sample_rate,
                               editor.loaded_analysis.get()};
        ImGui::SetCursorScreenPos(content.Min);
        ImGui::BeginChild("ostrel-central-content", content.GetSize(), false,
                          ImGuiWindowFlags_NoBackground);
        output = editor_draw(instance, editor.modules, input);
        ImGui::EndChild();
    }
    defaults_save_tick(editor, instance, ImGui::GetIO().DeltaTime);
    return output;
}

}  // namespace

std::size_t drain_sample_ring(EditorUiState& editor) {
    editor.drain_buffer.clear();
    StereoFrame frame;
    while (editor.sample_consumer.pop(frame)) editor.drain_buffer.push_back(frame);
    sample_history_append(editor.sample_history, editor.drain_buffer);
    return editor.drain_buffer.size();
}

void apply_ui_zoom(UiContext& ui, const InstanceState& instance) {
    const float zoom = effective_ui_zoom(instance.ui_zoom);
    // Small differences are ignored. With a context zoom of 1.0 and an effective zoom of 1.0005
    // the gap is 0.0005, so nothing changes, while 1.25 is assigned.
    if (std::abs(ui.zoom - zoom) > kZoomTolerance) ui.zoom = zoom;
}

void carry_out_panel_output(EditorUiState& editor, const PanelOutput& output,
                            const EditorFrameShared& shared) {
    if (output.reset) {
        editor.reset_request->store(true);
        modules_state_reset(editor.modules);
    }
    carry_out_target_actions(editor, output.actions);
    // The size goes to request_editor_size unclamped.
    if (output.size_request) {
        request_editor_size(shared.pending, shared.window,
                            {output.size_request->width, output.size_request->height});
    }
}

void editor_update(UiContext& ui, EditorUiState& editor, const EditorFrameShared& shared,
                   const ImRect& central, const ImRect& content, float bottom_bar_height) {
    // Draining comes first, so the repaint check and modules_update both see this frame's samples.
    drain_sample_ring(editor);
    editor.snapshot_reader.take();
    const MeterSnapshot snapshot = editor.snapshot_reader.current();
    const double sample_rate = editor.sample_rate->load();
    // Nothing else paints while the pointer rests: audio that changes the
    // picture has to.
    RepaintWatch& watch = ui_memory<RepaintWatch>(ui, "ostrel-repaint-watch");
    if (repaint_watch_update(watch, editor.drain_buffer, snapshot, sample_rate)) {
        ui_request_repaint(ui);
    }
    if (non_finite_notice_update(editor, std::chrono::steady_clock::now())) ui_request_repaint(ui);

    const double position = editor.play_position->load();
    // A non-finite play position is passed on as the flag false, with the raw value next to it.
    modules_update(editor.modules, editor.drain_buffer, snapshot, std::isfinite(position),
                   sample_rate, position);

    const PanelOutput output =
        draw_panels(ui, editor, shared.params, snapshot, sample_rate, content);
    // This runs after draw_panels has returned and its lock guard is gone, so no request here
    // happens while the instance is locked.
    carry_out_panel_output(editor, output, shared);
    resize_corner(ui, central, bottom_bar_height, shared.window, shared.pending,
                  editor.resize_drag);
}

}  // namespace ostrel
