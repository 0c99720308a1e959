#pragma once
// One drawing function per panel kind, each drawing into the current GUI
// region. Defined beside this header, one source per panel or family
// (frequency_panels.cpp, time_panels.cpp, loudness_panel.cpp, ...), except
// the waterfall's, in waterfall/waterfall_panel.cpp.
namespace ostrel {

struct ModulesState;
struct PanelContext;
struct WaterfallSettings;

// Frequency panels.
void draw_spectrum(ModulesState& state, const PanelContext& context);
void draw_spectrum_bars(ModulesState& state, const PanelContext& context);
// `fixed_colormap` is the instance's spectro_fixed_colormap, edited by the
// panel's header.
void draw_spectrogram(ModulesState& state, const PanelContext& context, bool& fixed_colormap);

// Edits the instance's waterfall settings in place.
void draw_waterfall(ModulesState& state, const PanelContext& context, WaterfallSettings& settings);

// Time-domain and stereo panels.
void draw_waveform(ModulesState& state, const PanelContext& context);
void draw_scope(ModulesState& state, const PanelContext& context);
void draw_goniometer(ModulesState& state, const PanelContext& context);
void draw_correlation(ModulesState& state, const PanelContext& context);

// Level panels.
void draw_loudness(ModulesState& state, const PanelContext& context);
void draw_levels(ModulesState& state, const PanelContext& context);
void draw_meter(ModulesState& state, const PanelContext& context);
void draw_bit_monitor(ModulesState& state, const PanelContext& context);

// File and advisor panels.
void draw_track_info(ModulesState& state, const PanelContext& context);
void draw_processing_advisor(ModulesState& state, const PanelContext& context);
void draw_overview(ModulesState& state, const PanelContext& context);

}  // namespace ostrel
