/*
 * Maps the two preset records to JSON through field tables, and loads and saves the preset list as
 * one versioned file at layouts_path(). Each read and write passes its type's table to read_record
 * or write_record, so both records share the settings reader's rules. The loader keeps only the
 * list and drops the version.
 */
#include "ostrel-core/layout_presets.hpp"

#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr JsonField<LayoutPreset> kPresetFields[] = {
    json_field<&LayoutPreset::name>("name", JsonPresence::Required),
    json_field<&LayoutPreset::layout>("layout", JsonPresence::Required),
};

constexpr JsonField<LayoutPresetFile> kFileFields[] = {
    json_field<&LayoutPresetFile::version>("version", JsonPresence::Required),
    json_field<&LayoutPresetFile::presets>("presets", JsonPresence::Required),
};

}  // namespace

JsonRead read_json(JsonRef v, LayoutPreset& out) {
    return read_record<LayoutPreset>(v, out, kPresetFields, "struct LayoutPreset");
}

void write_json(JsonWriter& w, const LayoutPreset& p) {
    write_record<LayoutPreset>(w, p, kPresetFields);
}

JsonRead read_json(JsonRef v, LayoutPresetFile& out) {
    return read_record<LayoutPresetFile>(v, out, kFileFields, "struct LayoutPresetFile");
}

void write_json(JsonWriter& w, const LayoutPresetFile& f) {
    write_record<LayoutPresetFile>(w, f, kFileFields);
}

std::vector<LayoutPreset> load_layout_presets() {
    auto file = load_settings_file<LayoutPresetFile>(layouts_path());
    if (!file) return {};
    return std::move(file->presets);
}

SaveResult save_layout_presets(const std::vector<LayoutPreset>& presets) {
    // The version is always written as 1, whatever a loaded file carried.
    return save_settings_file(layouts_path(), LayoutPresetFile{1, presets});
}

}  // namespace ostrel
