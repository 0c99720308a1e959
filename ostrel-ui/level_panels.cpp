// Loudness, Levels, Meter and Bit Monitor.
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-ui/modules_state.hpp"
#include "ostrel-ui/panel_context.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panels.hpp"
#include "ostrel-ui/theme.hpp"

namespace ostrel {
namespace {

// The corner radius for the Meter panel's frame. The other three panels take panel_frame's default
// arguments.
constexpr float kMeterFrameRadius = 6.0f;

}  // namespace

// Loudness, Levels and Bit Monitor draw only their themed frame and leave the module state unused.
void draw_loudness(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

void draw_levels(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Of the four panels, only the Meter frame asks for FrameSense::Hover and the rounder corner.
void draw_meter(ModulesState&, const PanelContext& context) {
    panel_frame(context.theme, FrameSense::Hover, kMeterFrameRadius);
}

void draw_bit_monitor(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

}  // namespace ostrel
