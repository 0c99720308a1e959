#pragma once
// How a target's loudness applies: as a ceiling, or as a centre with a
// tolerance. Persisted as {"kind": "ceiling"} or
// {"kind": "center", "tolerance_lu": t}.
#include <cstdint>

#include "ostrel-core/json_values.hpp"

namespace ostrel {

enum class LoudnessModeKind : std::uint8_t { Ceiling, Center };

struct LoudnessMode {
    LoudnessModeKind kind = LoudnessModeKind::Ceiling;
    float tolerance_lu = 0.0f;  // LU either side of the centre; Center only

    static LoudnessMode ceiling() { return {}; }
    static LoudnessMode center(float tolerance_lu) {
        return {LoudnessModeKind::Center, tolerance_lu};
    }
    friend bool operator==(const LoudnessMode&, const LoudnessMode&) = default;
};

// "kind" may stand anywhere among the keys; other keys are skipped.
JsonRead loudness_mode_from_json(JsonRef v, LoudnessMode& out);
void loudness_mode_to_json(JsonWriter& w, const LoudnessMode& m);

inline JsonRead read_json(JsonRef v, LoudnessMode& out) { return loudness_mode_from_json(v, out); }
inline void write_json(JsonWriter& w, const LoudnessMode& m) { loudness_mode_to_json(w, m); }

}  // namespace ostrel
