#pragma once
// What the editor keeps between frames. Moved into the editor by
// `create_editor`; from then on only the editor window thread touches it.
#include <memory>

#include "ostrel-plugin/audio_exchange.hpp"
#include "ostrel-plugin/playback_state.hpp"
#include "ostrel-plugin/shared_cells.hpp"

namespace ostrel {

struct EditorUiState {
    SnapshotReader snapshot_reader;
    SampleConsumer sample_consumer;
    std::shared_ptr<FlagCell> reset_request;
    std::shared_ptr<F32Cell> sample_rate;
    std::shared_ptr<F64Cell> play_position;
    std::shared_ptr<PlaybackState> playback;
    std::shared_ptr<FlagCell> monitor_mute;
};

EditorUiState editor_state_new(SnapshotReader snapshot_reader, SampleConsumer sample_consumer,
                               const SharedCells& cells, std::shared_ptr<PlaybackState> playback);

}  // namespace ostrel
