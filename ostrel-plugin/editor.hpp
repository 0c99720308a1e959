#pragma once
// The editor the plug-in hands to the framework: the GUI editor wrapped in
// ResizableEditor, which can be resized (down to kEditorMinSize) and reports
// the pending size while one is set.
#include <memory>
#include <mutex>

#include "framework/editor.hpp"
#include "ostrel-plugin/editor_frame.hpp"
#include "ostrel-plugin/editor_size.hpp"
#include "ostrel-plugin/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"
#include "window-bridge/renderer.hpp"

namespace ostrel {

// The editor's state behind the lock the window takes around each callback.
struct EditorShared {
    explicit EditorShared(EditorUiState s) : state(std::move(s)) {}
    std::mutex lock;
    EditorUiState state;
    EditorShell shell;
};

class ResizableEditor final : public fw::Editor {
  public:
    ResizableEditor(std::unique_ptr<fw::Editor> inner,
                    std::shared_ptr<fw::EditorWindowState> window,
                    std::shared_ptr<PendingSize> pending)
        : inner_(std::move(inner)), window_(std::move(window)), pending_(std::move(pending)) {}

    std::unique_ptr<fw::EditorHandle> open(fw::ParentWindow parent,
                                           std::shared_ptr<fw::GuiContext> context) override {
        return inner_->open(parent, std::move(context));
    }
    fw::WindowSize size() override;
    bool set_scale(float factor) override { return inner_->set_scale(factor); }
    void parameter_changed(const std::string& id, float v) override {
        inner_->parameter_changed(id, v);
    }
    void modulation_changed(const std::string& id, float v) override {
        inner_->modulation_changed(id, v);
    }
    void all_parameters_changed() override { inner_->all_parameters_changed(); }
    bool capability() override { return false; }
    bool request_size(std::uint32_t width, std::uint32_t height) override;
    fw::SizeHints size_hints() override { return {1, 1, true, true, true, false}; }

  private:
    std::unique_ptr<fw::Editor> inner_;
    std::shared_ptr<fw::EditorWindowState> window_;
    std::shared_ptr<PendingSize> pending_;
};

// The renderer options the editor asks for: vertical sync, single-sampled,
// dithered, no depth buffer.
WindowGraphicsOptions editor_graphics_options();

// Moves the state into a new GUI editor; none when the framework gives no
// editor.
std::unique_ptr<fw::Editor> build_editor(std::shared_ptr<PluginParams> params, EditorUiState state);

}  // namespace ostrel
