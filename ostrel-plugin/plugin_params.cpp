/*
 * Defines the two host parameters and how the saved state is written and read back as named JSON
 * texts: the window size under "editor-state" and the InstanceState under "instance". The instance
 * is serialized and replaced under instance_mutex because the editor holds that lock while it
 * draws.
 */
#include "ostrel-plugin/plugin_params.hpp"

#include "framework/logger.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/editor/editor_window_json.hpp"

namespace ostrel {

PluginParams::PluginParams()
    : analyze("Analyze", {"Post (main)", "Pre (sidechain)"}, kAnalyzePostMain),
      reset("Reset Measurement", false),
      editor_window(std::make_shared<fw::EditorWindowState>(kEditorDefaultSize.first,
                                                            kEditorDefaultSize.second)) {}

std::shared_ptr<PluginParams> params_default() {
    auto p = std::make_shared<PluginParams>();
    // With no stored defaults, the instance keeps its default-constructed InstanceState.
    if (auto defaults = load_instance_defaults()) p->instance = std::move(*defaults);
    return p;
}

std::vector<fw::ParamEntry> PluginParams::parameter_table() {
    return {{"absrc", &analyze, ""}, {"reset", &reset, ""}};
}

fw::PersistedFields PluginParams::write_persisted_fields() {
    fw::PersistedFields fields;
    fields.emplace("editor-state", editor_window_state_to_json(*editor_window));
    std::string instance_text;
    {
        std::lock_guard lock(instance_mutex);
        // Only the serialization runs under the lock; the map insert happens after it is released.
        instance_text = instance_state_to_compact_json(instance);
    }
    fields.emplace("instance", std::move(instance_text));
    return fields;
}

void PluginParams::read_persisted_fields(const fw::PersistedFields& fields) {
    for (const auto& [key, text] : fields) {
        if (key == "instance") {
            // A text that does not parse leaves the current instance as it was, for example a null
            // theme or trailing text after the object.
            if (auto state = instance_state_from_json(text)) {
                std::lock_guard lock(instance_mutex);
                instance = std::move(*state);
            }
        } else if (key == "editor-state") {
            // A size that does not parse, such as an array with one element, keeps the current
            // size.
            if (auto size = editor_window_state_from_json(text)) editor_window->set_size(*size);
        } else {
            // Unknown keys are only traced, and the loop goes on with the remaining fields.
            fw::log_target("ostrel_plugin")
                ->trace(
                    "Unknown serialized field name: {} (this may not be accurate when using "
                    "nested param structs)",
                    key);
        }
    }
}

}  // namespace ostrel
