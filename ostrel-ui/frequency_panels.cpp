// Spectrum, Spectrum Bars and Spectrogram.
#include "ostrel-ui/modules_state.hpp"
#include "ostrel-ui/panel_context.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panels.hpp"
#include "ostrel-ui/theme.hpp"

namespace ostrel {

// Draws only the panel's frame in the theme's style, with the frame's default sense, radius and
// fill.
void draw_spectrum(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

void draw_spectrum_bars(ModulesState&, const PanelContext& context) { panel_frame(context.theme); }

// Unlike the other two, the spectrogram's frame is drawn with hover sensing, the standard frame
// radius and a black fill.
void draw_spectrogram(ModulesState&, const PanelContext& context, bool&) {
    panel_frame(context.theme, FrameSense::Hover, kFrameRadius, kBlack);
}

}  // namespace ostrel
