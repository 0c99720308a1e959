#pragma once
// Band-limited sinc resampling of a whole stereo track for playback
// (libsoxr, which compensates its own filter delay).
#include <atomic>
#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "common/stereo_frame.hpp"
#include "ostrel-media/media_error.hpp"

namespace ostrel {

// Resamples `frames` from `in_rate` to `out_rate` in chunks of 4096 frames.
// The result starts at the first input frame and holds at most
// round(frames · out_rate / in_rate) frames. `progress` runs from 800 to
// 1000; `cancel` is read before every chunk.
Result<std::vector<StereoFrame>, MediaError> resample_stereo(const std::vector<StereoFrame>& frames,
                                                             std::uint32_t in_rate,
                                                             std::uint32_t out_rate,
                                                             std::atomic<std::uint32_t>& progress,
                                                             const std::atomic<bool>& cancel);

}  // namespace ostrel
