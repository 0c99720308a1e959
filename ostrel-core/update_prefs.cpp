/*
 * Maps UpdatePrefs to JSON through a two-entry field table and loads and saves it at
 * update_prefs_path() through the shared settings-file helpers.
 */
#include "ostrel-core/update_prefs.hpp"

#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr JsonField<UpdatePrefs> kFields[] = {
    json_field<&UpdatePrefs::enabled>("enabled"),
    json_field<&UpdatePrefs::last_check_unix>("last_check_unix"),
};

}  // namespace

JsonRead read_json(JsonRef v, UpdatePrefs& out) {
    return read_record<UpdatePrefs>(v, out, kFields, "struct UpdatePrefs");
}

void write_json(JsonWriter& w, const UpdatePrefs& p) { write_record<UpdatePrefs>(w, p, kFields); }

UpdatePrefs load_update_prefs() {
    // When the file gives no value, the defaults stand: checking enabled and last_check_unix 0,
    // meaning never checked.
    return load_settings_file<UpdatePrefs>(update_prefs_path()).value_or(UpdatePrefs{});
}

SaveResult save_update_prefs(const UpdatePrefs& prefs) {
    return save_settings_file(update_prefs_path(), prefs);
}

}  // namespace ostrel
