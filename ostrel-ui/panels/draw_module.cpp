/*
 * Routes a panel kind to its draw function, passing each one the shared state and the frame's
 * context. Only the spectrogram gets the fixed-colormap flag and only the waterfall gets its
 * settings, so those are the only panels here that can change them. A kind outside the listed
 * cases draws nothing.
 */
#include "ostrel-ui/panels/draw_module.hpp"

#include "ostrel-ui/panels/panels.hpp"

namespace ostrel {

void draw_module(ModulesState& state, PanelKind kind, const PanelContext& context,
                 WaterfallSettings& waterfall, bool& fixed_colormap) {
    // Each case returns the draw call's void result, which ends the function at that case.
    switch (kind) {
        case PanelKind::Spectrum:
            return draw_spectrum(state, context);
        case PanelKind::SpectrumBars:
            return draw_spectrum_bars(state, context);
        case PanelKind::Spectrogram:
            return draw_spectrogram(state, context, fixed_colormap);
        case PanelKind::Waterfall:
            return draw_waterfall(state, context, waterfall);
        case PanelKind::Waveform:
            return draw_waveform(state, context);
        case PanelKind::Loudness:
            return draw_loudness(state, context);
        case PanelKind::Levels:
            return draw_levels(state, context);
        case PanelKind::Goniometer:
            return draw_goniometer(state, context);
        case PanelKind::Correlation:
            return draw_correlation(state, context);
        case PanelKind::Scope:
            return draw_scope(state, context);
        case PanelKind::BitMonitor:
            return draw_bit_monitor(state, context);
        case PanelKind::TrackInfo:
            return draw_track_info(state, context);
        case PanelKind::Meter:
            return draw_meter(state, context);
        case PanelKind::ProcessingAdvisor:
            return draw_processing_advisor(state, context);
        case PanelKind::Overview:
            return draw_overview(state, context);
    }
}

}  // namespace ostrel
