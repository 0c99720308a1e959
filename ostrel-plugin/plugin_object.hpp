#pragma once
// The plug-in instance: the meter, the shared cells, the hand-offs to the
// editor and the parameters. Touched only under the framework's plug-in lock
// once the audio thread runs.
#include <memory>
#include <optional>

#include "framework/plugin.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-plugin/audio_exchange.hpp"
#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/file-road/playback_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"
#include "ostrel-plugin/shared_cells.hpp"

namespace ostrel {

struct PluginObject {
    std::optional<EditorUiState> editor_state;  // moved into the editor by create_editor
    std::shared_ptr<PluginParams> params;
    std::shared_ptr<FlagCell> monitor_mute;
    SnapshotWriter snapshot_writer;
    SampleProducer sample_producer;
    std::shared_ptr<FlagCell> reset_request;
    std::shared_ptr<F32Cell> sample_rate;
    std::shared_ptr<F64Cell> play_position;
    std::shared_ptr<CountCell> non_finite_samples;
    std::shared_ptr<PlaybackState> playback;
    MeterEngine meter;
    bool previous_reset = false;
};

// Main thread, once. Reads "audio.json" (the monitor mute) and
// "defaults.json" (the instance state).
PluginObject plugin_default();

// Under the plug-in lock: set the meter up for the host's rate (which also
// clears the measurement) and publish that rate. A rate the loudness
// filters cannot serve is refused: false, with the file road's text in the
// log, and nothing changes.
bool plugin_initialize(PluginObject& p, const fw::AudioIoLayout& layout,
                       const fw::BufferConfig& config);

// The editor, on the first call only.
std::unique_ptr<ResizableEditor> create_editor(PluginObject& p, fw::TaskExecutor& executor);

}  // namespace ostrel
