#pragma once
// Decoded FFmpeg buffers as interleaved 32-bit floats (1.0 = full scale).
#include <cstddef>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace ostrel {

// Converts the frame's `nb_samples` frames of `channels` channels (the
// frame's own count) into the start of `out`, which grows when a frame is
// larger than any before it and is never shrunk. Returns false for a sample
// format this does not know.
bool convert_to_interleaved_f32(const AVFrame& frame, std::size_t channels,
                                std::vector<float>& out);

}  // namespace ostrel
