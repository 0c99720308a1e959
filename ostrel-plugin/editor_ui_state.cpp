/*
 * Assembles the editor's state in field order from the given reader, consumer and playback,
 * copying the cells' shared handles so the editor works on the same cells as their other holders.
 */
#include "ostrel-plugin/editor_ui_state.hpp"

namespace ostrel {

EditorUiState editor_state_new(SnapshotReader snapshot_reader, SampleConsumer sample_consumer,
                               const SharedCells& cells, std::shared_ptr<PlaybackState> playback) {
    return EditorUiState{std::move(snapshot_reader), std::move(sample_consumer),
                         cells.reset_request,        cells.sample_rate,
                         cells.play_position,        std::move(playback),
                         cells.monitor_mute};
}

}  // namespace ostrel
