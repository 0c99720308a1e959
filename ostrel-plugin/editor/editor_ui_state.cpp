/*
 * Builds the state the editor keeps between frames. It loads the user's target store from
 * targets.json in the configuration directory and joins the built-in and user targets into one
 * list. It ties the audio exchange endpoints and the shared cells into the state.
 */
#include "ostrel-plugin/editor/editor_ui_state.hpp"

#include "ostrel-core/config_dir.hpp"

namespace ostrel {

std::filesystem::path targets_file_path(const std::optional<std::filesystem::path>& config) {
    const std::filesystem::path name = "targets.json";
    // With no configuration directory the bare relative name is returned, and it is resolved
    // against the process's current directory.
    return config ? *config / name : name;
}

EditorUiState editor_state_new(SnapshotReader snapshot_reader, SampleConsumer sample_consumer,
                               const SharedCells& cells, std::shared_ptr<PlaybackState> playback) {
    // A load error stays inside the returned store, and construction goes on with whatever lists
    // it holds.
    TargetStore store = target_store_load(targets_file_path(config_dir()));
    std::vector<ReferenceTarget> targets = targets_concat(store.builtins, store.users);
    std::vector<StereoFrame> drain_buffer;
    // Reserving kDrainReserveFrames here means typical frames never reallocate the buffer.
    drain_buffer.reserve(kDrainReserveFrames);
    // The designated initializers follow the field declaration order, as C++ requires. The cells
    // are shared_ptr copies, so the editor and the audio side use the same cells.
    return EditorUiState{
        .modules = modules_state_new(),
        .last_saved_instance = std::nullopt,
        .file_dialog_rx = std::nullopt,
        .decode_job = std::nullopt,
        .targets = std::move(targets),
        .target_store = std::move(store),
        .sample_history = SampleHistory{},
        .drain_buffer = std::move(drain_buffer),
        .toast = std::nullopt,
        .audio_off = std::nullopt,
        .device_lists = std::nullopt,
        .audio_prefs = std::nullopt,
        .snapshot_reader = std::move(snapshot_reader),
        .sample_consumer = std::move(sample_consumer),
        .reset_request = cells.reset_request,
        .sample_rate = cells.sample_rate,
        .play_position = cells.play_position,
        .playback = std::move(playback),
        .monitor_mute = cells.monitor_mute,
        .non_finite_samples = cells.non_finite_samples,
        .non_finite_notice = {},
        .self_test_frame = 0,
        .pending_analysis = std::nullopt,
        .loaded_analysis = nullptr,
        .loaded_source_path = {},
        .resize_drag = std::nullopt,
        .save_countdown = 0.0f,
        .restart_pending = false,
        .file_workers = {},
    };
}

}  // namespace ostrel
