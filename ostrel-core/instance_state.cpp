/*
 * Binds InstanceState to its JSON keys through one field table shared by reading and writing,
 * turns it into pretty or compact text, and loads or saves the user's defaults file. Unlike the
 * audio preferences, a failed load is passed on as none rather than replaced by a default state.
 */
#include "ostrel-core/instance_state.hpp"

#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

// Each entry pairs a member with its key; read_record and write_record both take this table, so
// the two directions share one list of keys.
constexpr JsonField<InstanceState> kFields[] = {
    json_field<&InstanceState::v>("v"),
    json_field<&InstanceState::layout>("layout"),
    json_field<&InstanceState::theme>("theme"),
    json_field<&InstanceState::accent>("accent"),
    json_field<&InstanceState::target>("target"),
    json_field<&InstanceState::editor_size>("editor_size"),
    json_field<&InstanceState::waterfall>("waterfall"),
    json_field<&InstanceState::spectro_fixed_colormap>("spectro_fixed_colormap"),
    json_field<&InstanceState::ui_zoom>("ui_zoom"),
};

}  // namespace

JsonRead read_json(JsonRef v, InstanceState& out) {
    return read_record<InstanceState>(v, out, kFields, "struct InstanceState");
}

void write_json(JsonWriter& w, const InstanceState& s) {
    write_record<InstanceState>(w, s, kFields);
}

std::optional<InstanceState> instance_state_from_json(std::string_view text) {
    return settings_from_text<InstanceState>(text);
}

std::string instance_state_to_pretty_json(const InstanceState& s) {
    return write_json_text(s, JsonStyle::Pretty);
}

std::string instance_state_to_compact_json(const InstanceState& s) {
    return write_json_text(s, JsonStyle::Compact);
}

std::optional<InstanceState> load_instance_defaults() {
    return load_settings_file<InstanceState>(defaults_path());
}

SaveResult save_instance_defaults(const InstanceState& s) {
    return save_settings_file(defaults_path(), s);
}

}  // namespace ostrel
