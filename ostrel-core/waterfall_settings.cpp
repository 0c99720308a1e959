/*
 * Maps the waterfall view's eight settings to JSON keys spelled like their fields. Reading and
 * writing walk the same table, so a field listed there is handled in both directions, and a field
 * left out of it is neither read nor written.
 */
#include "ostrel-core/waterfall_settings.hpp"

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

constexpr JsonField<WaterfallSettings> kFields[] = {
    json_field<&WaterfallSettings::rotate>("rotate"),
    json_field<&WaterfallSettings::angle>("angle"),
    json_field<&WaterfallSettings::projector>("projector"),
    json_field<&WaterfallSettings::wall>("wall"),
    json_field<&WaterfallSettings::line_only>("line_only"),
    json_field<&WaterfallSettings::linear>("linear"),
    json_field<&WaterfallSettings::frozen>("frozen"),
    json_field<&WaterfallSettings::zoom>("zoom"),
};

}  // namespace

JsonRead read_json(JsonRef v, WaterfallSettings& out) {
    return read_record<WaterfallSettings>(v, out, kFields, "struct WaterfallSettings");
}

void write_json(JsonWriter& w, const WaterfallSettings& s) {
    write_record<WaterfallSettings>(w, s, kFields);
}

}  // namespace ostrel
