#pragma once
// Draws the content of one analysis panel into the current GUI region (the
// window or child region the grid opened for it: its layout cursor,
// available size and clip rect). Panels read the ModulesState and the frame's
// PanelContext and write back only their own display state and the settings
// their header controls edit.
#include "ostrel-core/panel_kind.hpp"

namespace ostrel {

struct ModulesState;
struct PanelContext;
struct WaterfallSettings;

void draw_module(ModulesState& state, PanelKind kind, const PanelContext& context,
                 WaterfallSettings& waterfall, bool& fixed_colormap);

}  // namespace ostrel
