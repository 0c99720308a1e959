#pragma once
// What the editor keeps between frames. Built with the plug-in object and
// moved into the editor by `create_editor`; from then on only the editor
// window thread touches it, and it lives as long as the editor (closing and
// reopening the window keeps the targets, the histories and the loaded
// file).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/stereo_frame.hpp"
#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-plugin/audio_exchange.hpp"
#include "ostrel-plugin/devices/device_lists.hpp"
#include "ostrel-plugin/editor/non_finite_notice.hpp"
#include "ostrel-plugin/file-road/file_dialog.hpp"
#include "ostrel-plugin/file-road/file_jobs.hpp"
#include "ostrel-plugin/file-road/playback_state.hpp"
#include "ostrel-plugin/file-road/worker_threads.hpp"
#include "ostrel-plugin/shared_cells.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-targets/target_store.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/analysis/sample_history.hpp"

namespace ostrel {

// Room the drain buffer has from the start; a longer burst grows it once.
inline constexpr std::size_t kDrainReserveFrames = 4096;

// The one message line under the file controls, shown until its time runs
// out.
struct Toast {
    std::string text;
    float seconds_remaining = 0;
};

// A message of the file road or the device settings stays this long, in
// seconds.
inline constexpr float kErrorToastSeconds = 6.0f;

struct EditorUiState {
    ModulesState modules;
    // The state as last written to "defaults.json"; none until a save
    // succeeded.
    std::optional<InstanceState> last_saved_instance;
    std::optional<Receiver<DialogChoice>> file_dialog_rx;  // while the dialog is open
    std::optional<PlaybackDecodeJob> decode_job;
    // Every built-in target, then every user target: copies of the store's
    // lists, rebuilt after each frame's target actions.
    std::vector<ReferenceTarget> targets;
    TargetStore target_store;
    SampleHistory sample_history;
    std::vector<StereoFrame> drain_buffer;  // this frame's frames from the sample ring
    std::optional<Toast> toast;
    // Why the audio is off, once the host's stream ended by itself: the
    // message line's text whenever no toast holds it.
    std::optional<std::string> audio_off;
    // The audio device settings' choices and working copy of "audio.json",
    // filled on the first standalone frame.
    std::optional<DeviceLists> device_lists;
    std::optional<AudioPrefs> audio_prefs;
    SnapshotReader snapshot_reader;
    SampleConsumer sample_consumer;
    std::shared_ptr<FlagCell> reset_request;
    std::shared_ptr<F32Cell> sample_rate;
    std::shared_ptr<F64Cell> play_position;
    std::shared_ptr<PlaybackState> playback;
    std::shared_ptr<FlagCell> monitor_mute;
    std::shared_ptr<const CountCell> non_finite_samples;
    NonFiniteNotice non_finite_notice;
    std::uint64_t self_test_frame = 0;  // frames counted by the resize self-test
    std::optional<AnalysisJob> pending_analysis;
    std::shared_ptr<const FileAnalysis> loaded_analysis;
    // The loaded file's path as the dialog gave it, raw bytes: decoding and
    // the export open this one; the analysis' path text is for display.
    std::string loaded_source_path;
    // The central area's size in points while the resize corner is dragged.
    std::optional<std::pair<float, float>> resize_drag;
    float save_countdown = 0;  // seconds before the next defaults save may happen
    // A device choice, or audio that is off, waits for a restart; never cleared.
    bool restart_pending = false;
    // Last, so that its threads are stopped and joined before the rest goes.
    WorkerThreads file_workers;
};

// Where the target store keeps the user's targets: "targets.json" in the
// configuration directory, or in the current directory when there is none.
std::filesystem::path targets_file_path(const std::optional<std::filesystem::path>& config);

// Loads the target store (a load error is kept in the store, not shown)
// and builds the target list, a zeroed sample history and the panels'
// state.
EditorUiState editor_state_new(SnapshotReader snapshot_reader, SampleConsumer sample_consumer,
                               const SharedCells& cells, std::shared_ptr<PlaybackState> playback);

}  // namespace ostrel
