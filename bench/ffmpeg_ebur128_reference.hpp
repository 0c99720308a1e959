#pragma once
// The reference the file analysis is timed against: a whole file decoded by
// FFmpeg's own demuxer and decoder, converted to interleaved floats by its
// resampling library, and measured by libebur128 (integrated loudness,
// loudness range, true peak and sample peak), all in this process.
#include <string>

#include "common/result.hpp"

namespace ostrel::bench {

struct ReferenceReading {
    double integrated = 0;  // LUFS
    double range = 0;       // LU
    double true_peak = 0;   // dBTP, the highest of the channels
};

// The error is a text naming what failed.
Result<ReferenceReading, std::string> ffmpeg_ebur128_analysis(const std::string& path);

}  // namespace ostrel::bench
