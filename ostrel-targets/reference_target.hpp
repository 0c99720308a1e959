#pragma once
// A loudness target: what a platform, standard or mastering practice expects
// of a finished track. Also the JSON form of "targets.json" and of the
// built-in document, which share it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel-core/json_values.hpp"
#include "ostrel-targets/loudness_mode.hpp"

namespace ostrel {

struct ReferenceTarget {
    std::string id;             // lower kebab case, unique ("apple-music")
    std::string name;           // display name
    std::optional<float> lufs;  // integrated loudness; none = peaks only
    LoudnessMode mode;
    std::optional<float> true_peak_max_dbtp;
    std::optional<std::array<float, 2>> lra_range_lu;  // low, high; both inclusive
    std::optional<float> short_term_max_lufs;
    std::string notes;
    std::string source;     // "user" for targets made in the targets window
    std::string retrieved;  // year and month the source was consulted ("2026-07")
    bool builtin = false;   // never taken from a file

    friend bool operator==(const ReferenceTarget&, const ReferenceTarget&) = default;
};

// "id" and "name" are required; every other key defaults when missing.
JsonRead reference_target_from_json(JsonRef v, ReferenceTarget& out);
// All eleven keys in declared order, null for what is absent or not finite.
void reference_target_to_json(JsonWriter& w, const ReferenceTarget& t);

inline JsonRead read_json(JsonRef v, ReferenceTarget& out) {
    return reference_target_from_json(v, out);
}
inline void write_json(JsonWriter& w, const ReferenceTarget& t) { reference_target_to_json(w, t); }

// The contents of "targets.json". Both keys are required; the version must
// be a whole number that fits 32 bits and is otherwise ignored.
struct TargetFile {
    std::uint32_t version = 1;
    std::vector<ReferenceTarget> presets;
};

// The embedded built-in document: only "presets" is read.
struct BuiltinFile {
    std::vector<ReferenceTarget> presets;
};

JsonRead read_json(JsonRef v, TargetFile& out);
void write_json(JsonWriter& w, const TargetFile& f);
JsonRead read_json(JsonRef v, BuiltinFile& out);

}  // namespace ostrel
