/*
 * Builds the default panel arrangement from one placement table and maps LayoutState to JSON. The
 * table gives each kind its place in the default order along with a height and a span. Each
 * default_panel_* function reads one column of that table. LayoutState's member initialisers call
 * these functions, so a value-initialised state already holds the defaults. Any key may be left
 * out of the JSON, and a missing key keeps its default.
 */
#include "ostrel-core/layout_state.hpp"

#include "ostrel-core/json_record.hpp"

namespace ostrel {

namespace {

// The height is in row units and the span in grid columns, as LayoutState keeps them.
struct DefaultPlacement {
    PanelKind kind;
    std::uint8_t height;
    std::uint8_t span;
};

// The default order, which is not the kinds' own order.
constexpr DefaultPlacement kDefaults[kPanelKindCount] = {
    {PanelKind::Spectrum, 4, 3},    {PanelKind::SpectrumBars, 2, 2},
    {PanelKind::Spectrogram, 2, 3}, {PanelKind::Goniometer, 2, 2},
    {PanelKind::Waveform, 2, 3},    {PanelKind::Waterfall, 3, 4},
    {PanelKind::Loudness, 3, 2},    {PanelKind::Levels, 3, 2},
    {PanelKind::Overview, 2, 2},    {PanelKind::ProcessingAdvisor, 2, 2},
    {PanelKind::Scope, 2, 2},       {PanelKind::Correlation, 2, 2},
    {PanelKind::Meter, 2, 1},       {PanelKind::BitMonitor, 2, 3},
    {PanelKind::TrackInfo, 2, 4},
};

// The order entry uses its own lambdas rather than json_field, so that reading goes through
// read_panel_order and drops repeats and unknown names. Writing is the plain kind list.
constexpr JsonField<LayoutState> kFields[] = {
    json_field<&LayoutState::columns>("columns"),
    {"order", JsonPresence::Optional,
     [](JsonRef v, LayoutState& s) { return read_panel_order(v, s.order); },
     [](JsonWriter& w, const LayoutState& s) { write_json(w, s.order); }},
    json_field<&LayoutState::enabled>("enabled"),
    json_field<&LayoutState::heights>("heights"),
    json_field<&LayoutState::spans>("spans"),
    json_field<&LayoutState::row_height>("row_height"),
};

}  // namespace

std::vector<PanelKind> default_panel_order() {
    std::vector<PanelKind> order;
    order.reserve(kPanelKindCount);
    for (const DefaultPlacement& d : kDefaults) order.push_back(d.kind);
    return order;
}

PanelMap<std::uint8_t> default_panel_heights() {
    PanelMap<std::uint8_t> heights;
    for (const DefaultPlacement& d : kDefaults) heights[d.kind] = d.height;
    return heights;
}

PanelMap<std::uint8_t> default_panel_spans() {
    PanelMap<std::uint8_t> spans;
    for (const DefaultPlacement& d : kDefaults) spans[d.kind] = d.span;
    return spans;
}

LayoutState compact_layout() {
    LayoutState s;
    // Starting from a default state keeps the default order, columns and row height. Only the
    // height and span entries are set to 1.
    for (auto& [kind, height] : s.heights) height = 1;
    for (auto& [kind, span] : s.spans) span = 1;
    return s;
}

JsonRead read_json(JsonRef v, LayoutState& out) {
    return read_record<LayoutState>(v, out, kFields, "struct LayoutState");
}

void write_json(JsonWriter& w, const LayoutState& s) { write_record<LayoutState>(w, s, kFields); }

}  // namespace ostrel
