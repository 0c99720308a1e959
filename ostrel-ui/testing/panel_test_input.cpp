/*
 * Makes repeatable panel input for tests: a stereo signal of two tones over seeded noise, a
 * streaming loudness target, and a file analysis with a loudness curve. Each call starts from the
 * same fixed seed or the same constants, so every call returns identical data.
 */
#include "ostrel-ui/testing/panel_test_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ostrel {

std::vector<StereoFrame> two_tones_in_noise(std::size_t frames, double sample_rate) {
    std::vector<StereoFrame> out(frames);
    std::uint32_t seed = 12345;
    auto noise = [&] {
        // Each call advances the seed once. The top 24 bits, 0 to 16777215, are divided by 8388608
        // and shifted by 1, which gives a value in [-1, 1).
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    // Radians per frame for each tone. For example, 220 Hz at 48000 Hz is about 0.0288.
    const double w1 = 2 * std::numbers::pi * 220.0 / sample_rate,
                 w2 = 2 * std::numbers::pi * 3000.0 / sample_rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        // The left channel peaks at most at 0.5 and the right at 0.45, the right's low tone
        // shifted by 0.6 rad, so with ±0.02 of noise neither channel reaches 1.
        const float l = static_cast<float>(0.4 * std::sin(w1 * t) + 0.1 * std::sin(w2 * t));
        const float r = static_cast<float>(0.3 * std::sin(w1 * t + 0.6) + 0.15 * std::sin(w2 * t));
        // A braced list evaluates left to right, so left always takes the earlier noise value.
        out[i] = {l + 0.02f * noise(), r + 0.02f * noise()};
    }
    return out;
}

ReferenceTarget streaming_target() {
    ReferenceTarget t;
    t.id = "test-streaming";
    t.name = "Streaming -14";
    t.lufs = -14.0f;
    t.true_peak_max_dbtp = -1.0f;
    return t;
}

FileAnalysis loaded_file() {
    FileAnalysis a;
    a.name = "northern-lights.flac";
    a.path = "/music/northern-lights.flac";
    a.codec = "FLAC";
    a.title = "Northern Lights";
    a.artist = "The Snapshot Band";
    a.bits_per_sample = 24;
    a.duration = 210.4;
    a.file_size = 31457280;
    a.bitrate_kbps = 1196;
    a.integrated = -12.6;
    a.loudness_range = 7.2;
    a.true_peak_left = a.true_peak_max = -0.7f;
    a.true_peak_right = -0.9f;
    a.sample_peak = -0.8f;
    a.rms = -13.9f;
    a.crest = 13.1f;
    a.plr = 11.9f;
    a.sample_rate = 48000;
    a.channels = 2;
    for (std::size_t k = 0; k < kMaxAnalysisPoints; ++k) {
        // x runs over [0, 1). The swell goes through two cycles, so the loudness stays within -15
        // ± 6.5. The third value is capped at the file's -0.7 true peak, and the fourth sits 2
        // below the loudness.
        const double x = static_cast<double>(k) / kMaxAnalysisPoints;
        const double swell = std::sin(x * 2 * std::numbers::pi * 2 - 1.2);
        const double wobble = 1.5 * std::sin(static_cast<double>(k) * 0.37);
        const auto loudness = static_cast<float>(-15 + 5 * swell + wobble);
        a.points.push_back(
            {x * a.duration, loudness, std::min(loudness + 11, -0.7f), loudness - 2});
    }
    return a;
}

}  // namespace ostrel
