#pragma once
// The panel grid: the visible panels of the instance's layout packed into
// columns (grid_packer.hpp), each drawn in its card with a title bar and
// size controls and its content through draw_module, in the current GUI
// region (the editor's scroll area). Dragging a title onto another panel
// moves it there; the title bar's buttons change its span and height and
// "×" hides it. Edits go into instance.layout after the last panel; the
// waterfall settings and the fixed-colormap flag the panels edit are written
// back then too.
namespace ostrel {

struct InstanceState;
struct ModulesState;
struct PanelContext;

void panel_grid(InstanceState& instance, ModulesState& modules, const PanelContext& context);

}  // namespace ostrel
