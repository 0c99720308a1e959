#pragma once
// The standalone application's audio device choice, kept in "audio.json".
#include <optional>
#include <string>
#include <string_view>

#include "ostrel-core/json_values.hpp"
#include "ostrel-core/settings_file.hpp"

namespace ostrel {

struct AudioPrefs {
    // None = no choice, the host decides; "@default" = the host's default.
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    // Silence the outputs while no file plays ("analyze only").
    bool monitor_mute = false;

    friend bool operator==(const AudioPrefs&, const AudioPrefs&) = default;
};

JsonRead read_json(JsonRef v, AudioPrefs& out);
void write_json(JsonWriter& w, const AudioPrefs& p);

AudioPrefs load_audio_prefs();
SaveResult save_audio_prefs(const AudioPrefs& prefs);

}  // namespace ostrel
