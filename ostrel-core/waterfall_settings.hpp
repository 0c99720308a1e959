#pragma once
// The 3-D waterfall panel's view. Each missing key takes its own default.
#include "ostrel-core/json_values.hpp"

namespace ostrel {

struct WaterfallSettings {
    float rotate = 0.0f;
    float angle = 0.5f;
    float projector = 0.5f;
    bool wall = false;
    bool line_only = false;
    bool linear = false;
    bool frozen = false;
    float zoom = 2.4f;

    friend bool operator==(const WaterfallSettings&, const WaterfallSettings&) = default;
};

JsonRead read_json(JsonRef v, WaterfallSettings& out);
void write_json(JsonWriter& w, const WaterfallSettings& s);

}  // namespace ostrel
