#pragma once
// A reference to one loudness target: a built-in one or one of the user's,
// by id. Persisted as {"kind": "built-in" | "user", "id": "..."}.
#include <cstdint>
#include <string>

#include "ostrel-core/json_values.hpp"

namespace ostrel {

enum class TargetRefKind : std::uint8_t { BuiltIn, User };

struct TargetRef {
    TargetRefKind kind = TargetRefKind::BuiltIn;
    std::string id;

    friend bool operator==(const TargetRef&, const TargetRef&) = default;
};

// "kind" may stand anywhere among the keys; both keys are required once.
JsonRead read_json(JsonRef v, TargetRef& out);
void write_json(JsonWriter& w, const TargetRef& t);

}  // namespace ostrel
