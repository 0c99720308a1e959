/*
 * Reads and writes a loudness mode as a tagged object. Reading looks up "kind" by scanning every
 * member, so its position does not matter and a repeat is refused. Then it reads "tolerance_lu"
 * only for center. Writing always puts "kind" first.
 */
#include "ostrel-targets/loudness_mode.hpp"

#include <fmt/format.h>

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

// The member named `key`, refusing a second one.
Result<JsonRef, JsonError> only_member(JsonRef object, std::string_view key) {
    // The search starts from a null reference, so an absent key is a successful empty result,
    // which callers turn into a missing-field error. A second match reports a duplicate at that
    // member.
    JsonRef found(nullptr, kJsonNoNode);
    for (JsonRef m = object.first_child(); m; m = m.next()) {
        if (m.key() != key) continue;
        if (found) return Err{json_duplicate_field(m)};
        found = m;
    }
    return found;
}

}  // namespace

JsonRead loudness_mode_from_json(JsonRef v, LoudnessMode& out) {
    if (v.kind() != JsonKind::Object)
        return Err{json_type_error(v, "internally tagged enum LoudnessMode")};
    auto tag = only_member(v, "kind");
    if (!tag) return Err{tag.error()};
    if (!tag.value()) return Err{json_missing_field(v, "kind")};
    std::string kind;
    if (auto r = read_json(tag.value(), kind); !r) return r;
    // Ceiling ignores every other member, so a "tolerance_lu" of "?" is accepted.
    if (kind == "ceiling") {
        out = LoudnessMode::ceiling();
        return Unit{};
    }
    if (kind != "center") {
        return Err{json_error_at(
            tag.value(),
            fmt::format("unknown variant `{}`, expected `ceiling` or `center`", kind))};
    }
    auto tolerance = only_member(v, "tolerance_lu");
    if (!tolerance) return Err{tolerance.error()};
    if (!tolerance.value()) return Err{json_missing_field(v, "tolerance_lu")};
    // The result is built in a local, so out is left unchanged when reading the tolerance fails.
    LoudnessMode mode = LoudnessMode::center(0.0f);
    if (auto r = read_json(tolerance.value(), mode.tolerance_lu); !r) return r;
    out = mode;
    return Unit{};
}

void loudness_mode_to_json(JsonWriter& w, const LoudnessMode& m) {
    w.begin_object();
    w.key("kind");
    // A ceiling writes only its kind. A center also writes its tolerance.
    if (m.kind == LoudnessModeKind::Ceiling) {
        w.string("ceiling");
    } else {
        w.string("center");
        w.key("tolerance_lu");
        w.float32(m.tolerance_lu);
    }
    w.end_object();
}

}  // namespace ostrel
