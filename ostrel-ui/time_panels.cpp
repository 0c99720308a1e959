// Waveform, Scope, Goniometer and Correlation.
#include "ostrel-ui/modules_state.hpp"
#include "ostrel-ui/panel_context.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panels.hpp"
#include "ostrel-ui/sample_history.hpp"
#include "ostrel-ui/theme.hpp"

namespace ostrel {

// Draws only the themed panel frame; the modules state is not read.
void draw_waveform(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Same as the waveform panel: only the frame, with nothing plotted inside it.
void draw_scope(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Only the frame is drawn.
void draw_goniometer(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Only the frame is drawn.
void draw_correlation(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

}  // namespace ostrel
