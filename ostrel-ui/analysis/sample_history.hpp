#pragma once
// The newest 8192 stereo frames, filled by the editor's update each frame and
// read by age (0 = newest) by the Scope and the Goniometer. Editor window
// thread only; never cleared by a reset.
#include <array>
#include <cstddef>
#include <span>

#include "common/stereo_frame.hpp"

namespace ostrel {

inline constexpr std::size_t kSampleHistoryFrames = 8192;

struct SampleHistory {
    std::array<StereoFrame, kSampleHistoryFrames> frames{};
    std::size_t write_index = 0;  // next frame to overwrite
    std::size_t filled = 0;       // frames written, at most kSampleHistoryFrames
};

inline void sample_history_append(SampleHistory& h, StereoFrame frame) noexcept {
    h.frames[h.write_index] = frame;
    h.write_index = (h.write_index + 1) % kSampleHistoryFrames;
    if (h.filled < kSampleHistoryFrames) h.filled += 1;
}

inline void sample_history_append(SampleHistory& h, std::span<const StereoFrame> frames) noexcept {
    for (const StereoFrame& f : frames) sample_history_append(h, f);
}

// The frame of age `age`; ages wrap at kSampleHistoryFrames.
inline StereoFrame sample_history_at_age(const SampleHistory& h, std::size_t age) noexcept {
    const std::size_t a = age % kSampleHistoryFrames;
    return h.frames[(kSampleHistoryFrames + h.write_index - a - 1) % kSampleHistoryFrames];
}

}  // namespace ostrel
