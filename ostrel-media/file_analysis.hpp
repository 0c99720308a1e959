#pragma once
// The whole-track Overview of an audio file: loudness, peaks, a loudness
// curve and track information, computed once on a worker thread.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "ostrel-media/media_error.hpp"

namespace ostrel {

// One point of the loudness curve, covering a run of 100 ms blocks.
struct AnalysisPoint {
    double time;     // seconds from the start of the file to the span's start
    float loudness;  // highest short-term loudness (LUFS) of the span's blocks
    float peak;      // highest block true peak (dBTP)
    float rms;       // highest block RMS (dBFS)
};

inline constexpr std::size_t kMaxAnalysisPoints = 1440;

struct FileAnalysis {
    std::string name;   // last path component; empty when there is none
    std::string path;   // the path as given
    std::string codec;  // "MP3", "AAC", "OGG", "PCM", "FLAC", "ALAC" or "audio"
    std::vector<AnalysisPoint> points;
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::uint32_t> bits_per_sample;
    std::optional<std::uint32_t> bitrate_kbps;  // absent when the duration is 0
    double duration = 0;                        // seconds
    std::uint64_t file_size = 0;                // bytes; 0 when unknown
    double integrated = 0;                      // LUFS; -inf when nothing passes the gates
    double loudness_range = 0;                  // LU
    float true_peak_left = 0;                   // dBTP
    float true_peak_right = 0;
    float true_peak_max = 0;
    float sample_peak = 0;  // dBFS
    float rms = 0;          // dBFS
    float crest = 0;        // dB
    float plr = 0;          // dB; NaN when `integrated` is not finite
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    // Decoded samples that were not numbers (NaN, ±∞), analysed as 0.
    std::uint64_t non_finite_samples = 0;
};

// "N samples were not numbers and were read as silence" ("1 sample was not
// a number and was read as silence").
std::string non_finite_text(std::uint64_t samples);

// The figures of a file with more than two channels cover its first two
// only: "channels 1–2 of 6 measured" for such a file, none when every
// channel was measured.
std::optional<std::string> measured_channels_text(const FileAnalysis& a);

// Reads the whole file once. `progress` (per mille) is only stored to and
// `cancel` only read; the caller sets them to 0 and false first. Blocking.
// A track below the K-weighting's lowest rate fails with UnsupportedRate.
Result<FileAnalysis, MediaError> analyze_file(const std::string& path,
                                              std::atomic<std::uint32_t>& progress,
                                              const std::atomic<bool>& cancel);

}  // namespace ostrel
