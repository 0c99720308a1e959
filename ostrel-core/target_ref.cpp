#include "ostrel-core/target_ref.hpp"

#include <fmt/format.h>

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr std::string_view builtin_tag = "built-in";
constexpr std::string_view user_tag = "user";

JsonRead read_kind(JsonRef v, TargetRefKind& out) {
    std::string tag;
    if (auto r = read_json(v, tag); !r) return r;
    if (tag == builtin_tag) {
        out = TargetRefKind::BuiltIn;
    } else if (tag == user_tag) {
        out = TargetRefKind::User;
    } else {
        return Err{json_error_at(
            v, fmt::format("unknown variant `{}`, expected `built-in` or `user`", tag))};
    }
    return Unit{};
}

JsonRead read_id(JsonRef v, TargetRef& out) { return read_json(v, out.id); }
JsonRead read_kind_field(JsonRef v, TargetRef& out) { return read_kind(v, out.kind); }
void write_kind(JsonWriter& w, const TargetRef& t) {
    w.string(t.kind == TargetRefKind::BuiltIn ? builtin_tag : user_tag);
}
void write_id(JsonWriter& w, const TargetRef& t) { w.string(t.id); }

constexpr JsonField<TargetRef> fields[] = {
    {"kind", JsonPresence::Required, &read_kind_field, &write_kind},
    {"id", JsonPresence::Required, &read_id, &write_id},
};

}  // namespace

JsonRead read_json(JsonRef v, TargetRef& out) {
    TargetRef read;
    if (auto r = read_record<TargetRef>(v, read, fields, "internally tagged enum TargetRef"); !r) {
        return r;
    }
    out = std::move(read);
    return Unit{};
}

void write_json(JsonWriter& w, const TargetRef& t) { write_record<TargetRef>(w, t, fields); }

}  // namespace ostrel
