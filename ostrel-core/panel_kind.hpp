#pragma once
// The fifteen analysis panel kinds. The enumerator's value is its position,
// which is also the order of comparison and of map keys in the files.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "ostrel-core/json_values.hpp"

namespace ostrel {

enum class PanelKind : std::uint8_t {
    Spectrum,
    SpectrumBars,
    Spectrogram,
    Waterfall,
    Waveform,
    Loudness,
    Levels,
    Goniometer,
    Correlation,
    Scope,
    BitMonitor,
    TrackInfo,
    Meter,
    ProcessingAdvisor,
    Overview,
};

inline constexpr std::size_t kPanelKindCount = 15;

// Every kind in value order.
extern const std::array<PanelKind, kPanelKindCount> kAllPanelKinds;

// The persisted name ("bit-monitor").
std::string_view panel_kind_name(PanelKind k);
// The kind whose persisted name is exactly `name`.
std::optional<PanelKind> panel_kind_from_name(std::string_view name);
// The panel's title ("Bit Monitor").
std::string_view panel_kind_title(PanelKind k);

// A persisted name as a JSON string; in lists also {"<name>": null}.
JsonRead read_json(JsonRef v, PanelKind& out);
void write_json(JsonWriter& w, PanelKind k);

JsonError json_unknown_panel_kind(JsonRef at, std::string_view name);

// A layout's order, read as the grid can use it: each kind once, at its
// first place, and a name that is no kind (from a later version, or mistyped)
// left out, so that no file grows with each save or stops loading over one
// entry. An entry of any other shape fails the read. Replaces the list.
JsonRead read_panel_order(JsonRef v, std::vector<PanelKind>& out);

// A map keyed by kind: at most one entry per kind, written in kind order.
template <class V>
using PanelMap = std::map<PanelKind, V>;

// A JSON object from persisted names to values; a name given twice keeps the
// later value. Replaces the whole map.
template <class V>
JsonRead read_json(JsonRef v, PanelMap<V>& out) {
    if (v.kind() != JsonKind::Object) return Err{json_type_error(v, "a map")};
    PanelMap<V> map;
    for (JsonRef m = v.first_child(); m; m = m.next()) {
        auto kind = panel_kind_from_name(m.key());
        if (!kind) return Err{json_unknown_panel_kind(m, m.key())};
        V value{};
        if (auto r = read_json(m, value); !r) return r;
        map.insert_or_assign(*kind, std::move(value));
    }
    out = std::move(map);
    return Unit{};
}

template <class V>
void write_json(JsonWriter& w, const PanelMap<V>& map) {
    w.begin_object();
    for (const auto& [kind, value] : map) {
        w.key(panel_kind_name(kind));
        write_json(w, value);
    }
    w.end_object();
}

}  // namespace ostrel
