// The Waterfall panel's CPU side: header controls, orbit and zoom, the
// frequency label.
#include "ostrel-core/waterfall_settings.hpp"
#include "ostrel-ui/modules_state.hpp"
#include "ostrel-ui/panel_context.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panels.hpp"
#include "ostrel-ui/theme.hpp"

namespace ostrel {

void draw_waterfall(ModulesState&, const PanelContext& context, WaterfallSettings&) {
    panel_frame(context.theme, FrameSense::ClickAndDrag);
}

}  // namespace ostrel
