// Track Info, Processing Advisor and Overview.
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/modules_state.hpp"
#include "ostrel-ui/panel_context.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panels.hpp"
#include "ostrel-ui/theme.hpp"

namespace ostrel {

// Track Info draws only its themed panel frame and ignores the modules state.
void draw_track_info(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Processing Advisor likewise draws only the empty frame in the context's theme.
void draw_processing_advisor(ModulesState&, const PanelContext& context) {
    panel_frame(context.theme);
}

// Overview also draws just the frame.
void draw_overview(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

}  // namespace ostrel
