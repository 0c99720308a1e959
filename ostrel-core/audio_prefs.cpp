/*
 * Binds AudioPrefs to its JSON keys through one field table that both reading and writing use, and
 * loads or saves the record at the audio settings path.
 */
#include "ostrel-core/audio_prefs.hpp"

#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr JsonField<AudioPrefs> kFields[] = {
    json_field<&AudioPrefs::input_device>("input_device"),
    json_field<&AudioPrefs::output_device>("output_device"),
    json_field<&AudioPrefs::monitor_mute>("monitor_mute"),
};

}  // namespace

JsonRead read_json(JsonRef v, AudioPrefs& out) {
    return read_record<AudioPrefs>(v, out, kFields, "struct AudioPrefs");
}

void write_json(JsonWriter& w, const AudioPrefs& p) { write_record<AudioPrefs>(w, p, kFields); }

AudioPrefs load_audio_prefs() {
    // When the load yields nothing, a default AudioPrefs stands in: no device chosen, monitor not
    // muted.
    return load_settings_file<AudioPrefs>(audio_prefs_path()).value_or(AudioPrefs{});
}

SaveResult save_audio_prefs(const AudioPrefs& prefs) {
    return save_settings_file(audio_prefs_path(), prefs);
}

}  // namespace ostrel
