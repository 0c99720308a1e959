#pragma once
// The user's named arrangements, kept in "layouts.json". Every key of these
// two records is required.
#include <cstdint>
#include <string>
#include <vector>

#include "ostrel-core/layout_state.hpp"
#include "ostrel-core/settings_file.hpp"

namespace ostrel {

struct LayoutPreset {
    std::string name;
    LayoutState layout;

    friend bool operator==(const LayoutPreset&, const LayoutPreset&) = default;
};

struct LayoutPresetFile {
    // Written as 1; any unsigned 32-bit value is accepted and ignored.
    std::uint32_t version = 1;
    std::vector<LayoutPreset> presets;

    friend bool operator==(const LayoutPresetFile&, const LayoutPresetFile&) = default;
};

JsonRead read_json(JsonRef v, LayoutPreset& out);
void write_json(JsonWriter& w, const LayoutPreset& p);
JsonRead read_json(JsonRef v, LayoutPresetFile& out);
void write_json(JsonWriter& w, const LayoutPresetFile& f);

// The presets of "layouts.json"; empty when it is missing or does not read.
std::vector<LayoutPreset> load_layout_presets();
SaveResult save_layout_presets(const std::vector<LayoutPreset>& presets);

}  // namespace ostrel
