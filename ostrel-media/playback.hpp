#pragma once
// A whole audio file decoded for playback: stereo 32-bit float frames at the
// output device's rate.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "common/stereo_frame.hpp"
#include "ostrel-media/media_error.hpp"

namespace ostrel {

struct PlaybackBuffer {
    // (left, right) at the output rate, in file order. Mono files give each
    // sample twice; files with more channels give their first two.
    std::vector<StereoFrame> frames;
};

// Decodes the first audio track (progress 0 to 800) and resamples it to
// `output_rate` when the file's rate differs (800 to 1000). `progress` is
// only stored to and `cancel` only read; the caller sets them to 0 and false
// first. Blocking.
Result<PlaybackBuffer, MediaError> decode_for_playback(const std::string& path,
                                                       std::uint32_t output_rate,
                                                       std::atomic<std::uint32_t>& progress,
                                                       const std::atomic<bool>& cancel);

}  // namespace ostrel
