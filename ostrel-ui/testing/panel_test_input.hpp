#pragma once
// Test-only: panel input with something for every panel to show, shared by
// the panel snapshots and the panels benchmark.
#include <cstddef>
#include <vector>

#include "common/stereo_frame.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

// Two tones a little apart in each channel (220 Hz and 3 kHz) over quiet
// seeded noise: the same frames on every call.
std::vector<StereoFrame> two_tones_in_noise(std::size_t frames, double sample_rate);

// "Streaming -14": -14 LUFS, at most -1 dBTP.
ReferenceTarget streaming_target();

// A loaded track as the file analysis makes it: 3:30 of music whose
// loudness and peaks swell twice.
FileAnalysis loaded_file();

}  // namespace ostrel
