#pragma once
// The panel grid's arrangement. A value-initialised LayoutState is the
// default arrangement. Values are kept as read, except that the order keeps
// each kind once and drops names that are no kind (read_panel_order); the
// grid applies its own limits when it lays the panels out.
#include <cstdint>
#include <vector>

#include "ostrel-core/json_values.hpp"
#include "ostrel-core/panel_kind.hpp"

namespace ostrel {

std::vector<PanelKind> default_panel_order();
PanelMap<std::uint8_t> default_panel_heights();
PanelMap<std::uint8_t> default_panel_spans();

struct LayoutState {
    std::uint8_t columns = 8;
    std::vector<PanelKind> order = default_panel_order();
    // A kind without an entry is shown.
    PanelMap<bool> enabled;
    PanelMap<std::uint8_t> heights = default_panel_heights();  // in row units
    PanelMap<std::uint8_t> spans = default_panel_spans();      // in grid columns
    std::uint16_t row_height = 104;                            // points per row unit

    friend bool operator==(const LayoutState&, const LayoutState&) = default;
};

// The default arrangement with every height and span 1 ("Compact 1×1").
LayoutState compact_layout();

JsonRead read_json(JsonRef v, LayoutState& out);
void write_json(JsonWriter& w, const LayoutState& s);

}  // namespace ostrel
