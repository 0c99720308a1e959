/*
 * Describes each record as a table of member, key and presence. Read_record and write_record both
 * walk the same table, so written keys come out in table order. Reading checks the required keys.
 * Targets, the targets file and the built-in document each have a table, and the built-in document
 * is only read, never written.
 */
#include "ostrel-targets/reference_target.hpp"

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

// This order is the written key order the tests expect. Only id and name are required.
constexpr JsonField<ReferenceTarget> kTargetFields[] = {
    json_field<&ReferenceTarget::id>("id", JsonPresence::Required),
    json_field<&ReferenceTarget::name>("name", JsonPresence::Required),
    json_field<&ReferenceTarget::lufs>("lufs"),
    json_field<&ReferenceTarget::mode>("mode"),
    json_field<&ReferenceTarget::true_peak_max_dbtp>("true_peak_max_dbtp"),
    json_field<&ReferenceTarget::lra_range_lu>("lra_range_lu"),
    json_field<&ReferenceTarget::short_term_max_lufs>("short_term_max_lufs"),
    json_field<&ReferenceTarget::notes>("notes"),
    json_field<&ReferenceTarget::source>("source"),
    json_field<&ReferenceTarget::retrieved>("retrieved"),
    json_field<&ReferenceTarget::builtin>("builtin"),
};

constexpr JsonField<TargetFile> kFileFields[] = {
    json_field<&TargetFile::version>("version", JsonPresence::Required),
    json_field<&TargetFile::presets>("presets", JsonPresence::Required),
};

// Only presets is read from the built-in document's root.
constexpr JsonField<BuiltinFile> kBuiltinFields[] = {
    json_field<&BuiltinFile::presets>("presets", JsonPresence::Required),
};

}  // namespace

JsonRead reference_target_from_json(JsonRef v, ReferenceTarget& out) {
    return read_record<ReferenceTarget>(v, out, kTargetFields, "struct ReferenceTarget");
}

void reference_target_to_json(JsonWriter& w, const ReferenceTarget& t) {
    write_record<ReferenceTarget>(w, t, kTargetFields);
}

JsonRead read_json(JsonRef v, TargetFile& out) {
    return read_record<TargetFile>(v, out, kFileFields, "struct TargetFile");
}

void write_json(JsonWriter& w, const TargetFile& f) { write_record<TargetFile>(w, f, kFileFields); }

JsonRead read_json(JsonRef v, BuiltinFile& out) {
    return read_record<BuiltinFile>(v, out, kBuiltinFields, "struct BuiltinFile");
}

}  // namespace ostrel
