#pragma once
// The popup of the layout toolbar's presets combo: "Default", "Compact 1×1"
// and, below a separator, one row per saved preset with a "×" that deletes
// it. Choosing an entry replaces the whole layout (order, enabled, heights,
// spans, row height and columns).
#include <cstddef>
#include <optional>
#include <vector>

#include "ostrel-core/layout_presets.hpp"

namespace ostrel {

struct Theme;

// A "×" removes its preset from `presets` (later ones move up) and sets
// `dirty`, so that the list is written in the same frame.
void preset_menu(LayoutState& layout, std::vector<LayoutPreset>& presets, const Theme& theme,
                 bool& dirty);

// One saved preset: its name, which applies it, and at the right "×", which
// sets `delete_request` to `index`.
void preset_row(const LayoutPreset& preset, LayoutState& layout, const Theme& theme,
                std::optional<std::size_t>& delete_request, std::size_t index);

}  // namespace ostrel
