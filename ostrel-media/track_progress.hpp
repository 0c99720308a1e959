#pragma once
// Decoding a whole track while telling a watcher how far it has come.
#include <atomic>
#include <cstdint>
#include <functional>

#include "common/result.hpp"
#include "ostrel-media/media_error.hpp"
#include "ostrel-media/media_source.hpp"

namespace ostrel {

// decode_track, and after every buffer the share of the declared length
// decoded so far stored in `progress` (only when the track declares one),
// scaled so that the whole track reads `progress_end`; a file longer than it
// declares stays at `progress_end`. Returns the number of frames decoded.
Result<std::uint64_t, MediaError> decode_track_with_progress(
    MediaSource& source, const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& progress,
    std::uint32_t progress_end, const std::function<void(const DecodedBuffer&)>& sink);

}  // namespace ostrel
