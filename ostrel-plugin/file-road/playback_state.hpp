#pragma once
// File playback shared by the editor (which loads, starts, pauses and seeks)
// and the audio callback (which plays and advances). The audio side reads the
// buffer without locks and never releases it: a replaced buffer is freed on
// the editor's side.
#include <atomic>
#include <cstdint>

#include "framework/swap_shared.hpp"
#include "ostrel-media/playback.hpp"
#include "ostrel-plugin/file-road/play_position.hpp"

namespace ostrel {

struct PlaybackState {
    fw::SwapShared<PlaybackBuffer> buffer;
    PlayPosition position;  // next frame of `buffer` to play
    std::atomic<bool> playing{false};
};

}  // namespace ostrel
