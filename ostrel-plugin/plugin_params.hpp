#pragma once
// The plug-in's parameters ("absrc" and "reset") and the state saved with
// it: the editor window's size ("editor-state") and the InstanceState
// ("instance").
#include <memory>
#include <mutex>

#include "framework/editor_window_state.hpp"
#include "framework/param.hpp"
#include "ostrel-core/instance_state.hpp"

namespace ostrel {

// Values of `analyze`.
inline constexpr std::int32_t kAnalyzePostMain = 0;
inline constexpr std::int32_t kAnalyzePreSidechain = 1;

struct PluginParams final : fw::Params {
    PluginParams();

    fw::EnumParam analyze;  // "Analyze": "Post (main)" or "Pre (sidechain)"
    fw::BoolParam reset;    // "Reset Measurement"
    std::shared_ptr<fw::EditorWindowState> editor_window;
    // Held while the editor draws and while the state is saved or restored,
    // never together with another lock.
    std::mutex instance_mutex;
    InstanceState instance;

    std::vector<fw::ParamEntry> parameter_table() override;
    fw::PersistedFields write_persisted_fields() override;
    void read_persisted_fields(const fw::PersistedFields& fields) override;
};

// Editor window at kEditorDefaultSize, the user's defaults from
// "defaults.json" or the default InstanceState, "Analyze" on "Post (main)",
// "Reset Measurement" off.
std::shared_ptr<PluginParams> params_default();

}  // namespace ostrel
