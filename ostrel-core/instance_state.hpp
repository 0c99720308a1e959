#pragma once
// Everything the editor remembers about how the analyzer looks. Kept in the
// plug-in's "instance" field (compact JSON) and as the user's defaults in
// "defaults.json" (pretty JSON). A value-initialised InstanceState is the
// default state.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel-core/layout_state.hpp"
#include "ostrel-core/settings_file.hpp"
#include "ostrel-core/target_ref.hpp"
#include "ostrel-core/waterfall_settings.hpp"

namespace ostrel {

// The record's layout version; states read with 0 or 1 are migrated by the
// editor.
inline constexpr std::uint32_t kInstanceStateVersion = 2;

struct InstanceState {
    std::uint32_t v = kInstanceStateVersion;
    LayoutState layout;
    std::string theme = "aurora";
    std::optional<std::string> accent;
    TargetRef target{TargetRefKind::BuiltIn, "spotify"};
    std::array<std::uint32_t, 2> editor_size{1100, 760};  // width, height in points
    WaterfallSettings waterfall;
    bool spectro_fixed_colormap = false;
    float ui_zoom = 1.0f;

    friend bool operator==(const InstanceState&, const InstanceState&) = default;
};

JsonRead read_json(JsonRef v, InstanceState& out);
void write_json(JsonWriter& w, const InstanceState& s);

// The state read from a whole text by the rules of "defaults.json", or
// nothing when any part of it fails to read.
std::optional<InstanceState> instance_state_from_json(std::string_view text);
// The form of "defaults.json".
std::string instance_state_to_pretty_json(const InstanceState& s);
// The form of the plug-in's "instance" field: no whitespace at all.
std::string instance_state_to_compact_json(const InstanceState& s);

// Nothing when "defaults.json" is missing or does not read.
std::optional<InstanceState> load_instance_defaults();
SaveResult save_instance_defaults(const InstanceState& s);

}  // namespace ostrel
