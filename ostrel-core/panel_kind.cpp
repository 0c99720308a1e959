/*
 * Ties each panel kind to a persisted name and a title through one table indexed by the
 * enumerator's value, and reads kinds back from JSON. A kind reads from a bare string or from a
 * one-key object whose value is null. read_panel_order builds on this. It skips an unknown name in
 * either of those shapes, but an entry of any other shape fails the whole list.
 */
#include "ostrel-core/panel_kind.hpp"

#include <utility>

#include <fmt/format.h>

namespace ostrel {

namespace {

struct KindNames {
    std::string_view persisted;
    std::string_view title;
};

// Rows must stay in enumerator order, since index_of(k) picks the row. A row out of place would
// give a kind another kind's names.
constexpr KindNames kNames[kPanelKindCount] = {
    {"spectrum", "Spectrum"},
    {"spectrum-bars", "Spectrum Bars"},
    {"spectrogram", "Spectrogram"},
    {"waterfall", "Waterfall"},
    {"waveform", "Waveform"},
    {"loudness", "Loudness"},
    {"levels", "Levels"},
    {"goniometer", "Goniometer"},
    {"correlation", "Correlation"},
    {"scope", "Scope"},
    {"bit-monitor", "Bit Monitor"},
    {"track-info", "Track Info"},
    {"meter", "Meter"},
    {"processing-advisor", "Processing Advisor"},
    {"overview", "Overview"},
};

constexpr std::size_t index_of(PanelKind k) { return static_cast<std::size_t>(k); }

JsonRead read_kind_name(JsonRef at, std::string_view name, PanelKind& out) {
    auto kind = panel_kind_from_name(name);
    if (!kind) return Err{json_unknown_panel_kind(at, name)};
    out = *kind;
    return Unit{};
}

// A kind list's entry in one of its two shapes, whatever the name.
bool kind_entry_shape(JsonRef e) {
    // An object with one key and a null value is the unit-variant form, so {"meter": 1} or a
    // two-key object is not this shape.
    if (e.kind() == JsonKind::String) return true;
    return e.kind() == JsonKind::Object && e.node().size == 1 &&
           e.first_child().kind() == JsonKind::Null;
}

}  // namespace

// Filled during static initialisation with the values 0 to kPanelKindCount - 1, which relies on
// the enumerators running contiguously from zero.
const std::array<PanelKind, kPanelKindCount> kAllPanelKinds = [] {
    std::array<PanelKind, kPanelKindCount> kinds{};
    for (std::size_t i = 0; i < kPanelKindCount; ++i) kinds[i] = static_cast<PanelKind>(i);
    return kinds;
}();

std::string_view panel_kind_name(PanelKind k) { return kNames[index_of(k)].persisted; }

std::string_view panel_kind_title(PanelKind k) { return kNames[index_of(k)].title; }

std::optional<PanelKind> panel_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPanelKindCount; ++i) {
        if (kNames[i].persisted == name) return static_cast<PanelKind>(i);
    }
    return std::nullopt;
}

JsonError json_unknown_panel_kind(JsonRef at, std::string_view name) {
    return json_error_at(at, fmt::format("unknown variant `{}`", name));
}

JsonRead read_json(JsonRef v, PanelKind& out) {
    if (v.kind() == JsonKind::String) return read_kind_name(v, v.node().text, out);
    if (v.kind() == JsonKind::Object && v.node().size == 1) {
        JsonRef only = v.first_child();
        if (only.kind() != JsonKind::Null) return Err{json_type_error(only, "unit variant")};
        return read_kind_name(only, only.key(), out);
    }
    return Err{json_type_error(v, "a panel kind")};
}

void write_json(JsonWriter& w, PanelKind k) { w.string(panel_kind_name(k)); }

JsonRead read_panel_order(JsonRef v, std::vector<PanelKind>& out) {
    if (v.kind() != JsonKind::Array) return Err{json_type_error(v, "a sequence")};
    std::array<bool, kPanelKindCount> seen{};
    std::vector<PanelKind> order;
    for (JsonRef e = v.first_child(); e; e = e.next()) {
        PanelKind kind{};
        if (auto r = read_json(e, kind); !r) {
            if (kind_entry_shape(e)) continue;
            return r;
        }
        // std::exchange returns the old flag, so a kind seen before is skipped and only its first
        // place is kept. For example, ["meter", "scope", "meter"] gives Meter, Scope.
        if (std::exchange(seen[index_of(kind)], true)) continue;
        order.push_back(kind);
    }
    // The target is replaced only after the whole list has read, so a failing entry leaves `out`
    // unchanged.
    out = std::move(order);
    return Unit{};
}

}  // namespace ostrel
