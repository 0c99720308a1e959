/*
 * Reads and writes a TargetRef as a JSON record with two required keys, "kind" and "id", through
 * the shared record helpers and a two-entry field table. The kind string must equal one of the two
 * fixed tags, and any other string is an error reported at that value. Reading fills a local
 * TargetRef and assigns it to the output only on success, so a failed read leaves the caller's
 * value unchanged.
 */
#include "ostrel-core/target_ref.hpp"

#include <fmt/format.h>

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr std::string_view kBuiltinTag = "built-in";
constexpr std::string_view kUserTag = "user";

JsonRead read_kind(JsonRef v, TargetRefKind& out) {
    std::string tag;
    if (auto r = read_json(v, tag); !r) return r;
    if (tag == kBuiltinTag) {
        out = TargetRefKind::BuiltIn;
    } else if (tag == kUserTag) {
        out = TargetRefKind::User;
    } else {
        // For example "builtin" lands here, and the message quotes it back.
        return Err{json_error_at(
            v, fmt::format("unknown variant `{}`, expected `built-in` or `user`", tag))};
    }
    return Unit{};
}

JsonRead read_id(JsonRef v, TargetRef& out) { return read_json(v, out.id); }
JsonRead read_kind_field(JsonRef v, TargetRef& out) { return read_kind(v, out.kind); }
// Any kind other than BuiltIn is written with the user tag.
void write_kind(JsonWriter& w, const TargetRef& t) {
    w.string(t.kind == TargetRefKind::BuiltIn ? kBuiltinTag : kUserTag);
}
void write_id(JsonWriter& w, const TargetRef& t) { w.string(t.id); }

constexpr JsonField<TargetRef> kFields[] = {
    {"kind", JsonPresence::Required, &read_kind_field, &write_kind},
    {"id", JsonPresence::Required, &read_id, &write_id},
};

}  // namespace

JsonRead read_json(JsonRef v, TargetRef& out) {
    TargetRef read;
    if (auto r = read_record<TargetRef>(v, read, kFields, "internally tagged enum TargetRef"); !r) {
        return r;
    }
    out = std::move(read);
    return Unit{};
}

void write_json(JsonWriter& w, const TargetRef& t) { write_record<TargetRef>(w, t, kFields); }

}  // namespace ostrel
