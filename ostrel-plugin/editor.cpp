/*
 * Wraps the GUI editor in ResizableEditor, which raises size requests to kEditorMinSize and
 * reports a pending size in place of the window's own. build_editor gives one PendingSize to the
 * wrapper and to both window callbacks. Each callback holds EditorShared's lock while it uses the
 * editor state.
 */
#include "ostrel-plugin/editor.hpp"

#include <algorithm>

#include "ostrel-plugin/editor_frame.hpp"
#include "window-bridge/gui_editor.hpp"

namespace ostrel {

fw::WindowSize ResizableEditor::size() {
    // While a requested size is pending, the host gets it instead of the inner editor's current
    // size.
    if (auto pending = pending_size_get(*pending_)) return *pending;
    return inner_->size();
}

bool ResizableEditor::request_size(std::uint32_t width, std::uint32_t height) {
    // Each side is raised to its minimum on its own, so a request that is too narrow but tall
    // enough keeps its height.
    const fw::WindowSize size{std::max(width, kEditorMinSize.first),
                              std::max(height, kEditorMinSize.second)};
    // A size that is already pending is not requested again. The request reports success in both
    // cases, so the host never sees a refusal.
    if (pending_size_get(*pending_) == size) return true;
    request_editor_size(*pending_, *window_, size);
    return true;
}

WindowGraphicsOptions editor_graphics_options() {
    return WindowGraphicsOptions{PresentMode::auto_vsync, false, 0, true};
}

std::unique_ptr<fw::Editor> build_editor(std::shared_ptr<PluginParams> params,
                                         EditorUiState state) {
    auto pending = std::make_shared<PendingSize>();
    auto shared = std::make_shared<EditorShared>(std::move(state));
    auto window = params->editor_window;
    GuiOpenCallback open = [shared, window, pending](UiContext& ui, WindowQueue&) {
        std::lock_guard lock(shared->lock);
        editor_open_hook(ui, *window, *pending);
    };
    GuiFrameCallback frame = [shared, window, pending, params](UiContext& ui, WindowQueue&,
                                                               fw::GuiContext& setter) {
        std::lock_guard lock(shared->lock);
        editor_frame(ui, setter, shared->state, shared->shell,
                     EditorFrameShared{*window, *pending, *params});
    };
    auto inner =
        create_gui_editor(window, editor_graphics_options(), std::move(open), std::move(frame));
    // When the GUI editor cannot be created, the caller gets null and no wrapper is built.
    if (!inner) return nullptr;
    return std::make_unique<ResizableEditor>(std::move(inner), window, pending);
}

}  // namespace ostrel
