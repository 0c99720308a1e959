/*
 * Builds the plug-in instance and wires the audio side to the editor through a triple slot of
 * meter snapshots, a single-producer ring of stereo frames and shared cells. The same cell
 * pointers go to both the PluginObject and the editor state. plugin_initialize later retunes the
 * meter to the host's rate, and create_editor hands the editor state over once.
 */
#include "ostrel-plugin/plugin_object.hpp"

#include <cmath>

#include "framework/logger.hpp"
#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-dsp/rate_support.hpp"
#include "ostrel-plugin/settings_log.hpp"

namespace ostrel {

PluginObject plugin_default() {
    route_settings_problems_to_logger();
    auto [snapshot_writer, snapshot_reader] = fw::make_triple_slot(initial_meter_snapshot());
    auto [sample_producer, sample_consumer] = fw::make_spsc_ring<StereoFrame>(kSampleRingFrames);
    // The rate starts at 48000 until plugin_initialize publishes the host's, the play position
    // starts as NaN, and the monitor mute comes from the saved audio preferences.
    const SharedCells cells{std::make_shared<F32Cell>(48000.0f),
                            std::make_shared<F64Cell>(std::nan("")),
                            std::make_shared<FlagCell>(false),
                            std::make_shared<FlagCell>(load_audio_prefs().monitor_mute),
                            std::make_shared<CountCell>(0)};
    auto playback = std::make_shared<PlaybackState>();
    return PluginObject{
        .editor_state = editor_state_new(std::move(snapshot_reader), std::move(sample_consumer),
                                         cells, playback),
        .params = params_default(),
        .monitor_mute = cells.monitor_mute,
        .snapshot_writer = std::move(snapshot_writer),
        .sample_producer = std::move(sample_producer),
        .reset_request = cells.reset_request,
        .sample_rate = cells.sample_rate,
        .play_position = cells.play_position,
        .non_finite_samples = cells.non_finite_samples,
        .playback = std::move(playback),
        .meter = meter_new(true, 0, 48000.0),
        .previous_reset = false,
    };
}

bool plugin_initialize(PluginObject& p, const fw::AudioIoLayout&, const fw::BufferConfig& config) {
    const float rate = config.sample_rate;
    // The rate is checked before anything is touched, so a refused rate leaves the meter and the
    // published rate as they were; the tests show that NaN and rates below 8000 Hz are refused.
    if (!loudness_serves_rate(rate)) {
        fw::log_target("ostrel_plugin")->error("{}", unsupported_rate_text(rate));
        return false;
    }
    meter_reset(p.meter, static_cast<double>(rate));
    p.sample_rate->store(rate);
    return true;
}

std::unique_ptr<ResizableEditor> create_editor(PluginObject& p, fw::TaskExecutor&) {
    if (!p.editor_state) return nullptr;
    // Moving the state out and resetting the optional makes any later call find it empty and
    // return null.
    EditorUiState state = std::move(*p.editor_state);
    p.editor_state.reset();
    return build_editor(p.params, std::move(state));
}

}  // namespace ostrel
