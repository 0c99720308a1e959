#pragma once
// The editor until a window is built for it: it keeps the editor's state and
// the window size, and opens nothing.
#include <memory>

#include "framework/editor.hpp"
#include "ostrel-plugin/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

class HeadlessEditor final : public fw::Editor {
  public:
    HeadlessEditor(std::shared_ptr<PluginParams> params, EditorUiState state)
        : params_(std::move(params)), state_(std::move(state)) {}

    std::unique_ptr<fw::EditorHandle> open(fw::ParentWindow,
                                           std::shared_ptr<fw::GuiContext>) override {
        return nullptr;
    }
    fw::WindowSize size() override { return params_->editor_window->size(); }
    bool set_scale(float) override { return false; }
    void parameter_changed(const std::string&, float) override {}
    void modulation_changed(const std::string&, float) override {}
    void all_parameters_changed() override {}
    bool request_size(std::uint32_t, std::uint32_t) override { return false; }
    fw::SizeHints size_hints() override { return {}; }

    EditorUiState& state() noexcept { return state_; }

  private:
    std::shared_ptr<PluginParams> params_;
    EditorUiState state_;
};

}  // namespace ostrel
