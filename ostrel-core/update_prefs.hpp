#pragma once
// The update check's state, kept in "update.json".
#include <cstdint>

#include "ostrel-core/json_values.hpp"
#include "ostrel-core/settings_file.hpp"

namespace ostrel {

struct UpdatePrefs {
    bool enabled = true;
    // Seconds since the Unix epoch of the last successful check; 0 = never.
    std::uint64_t last_check_unix = 0;

    friend bool operator==(const UpdatePrefs&, const UpdatePrefs&) = default;
};

JsonRead read_json(JsonRef v, UpdatePrefs& out);
void write_json(JsonWriter& w, const UpdatePrefs& p);

UpdatePrefs load_update_prefs();
SaveResult save_update_prefs(const UpdatePrefs& prefs);

}  // namespace ostrel
