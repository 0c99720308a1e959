#include "ostrel-ui/testing/panel_test_input.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace ostrel {

std::vector<StereoFrame> two_tones_in_noise(std::size_t frames, double sample_rate) {
    std::vector<StereoFrame> out(frames);
    std::uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    const double w1 = 2 * std::numbers::pi * 220.0 / sample_rate,
                 w2 = 2 * std::numbers::pi * 3000.0 / sample_rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        const float l = static_cast<float>(0.4 * std::sin(w1 * t) + 0.1 * std::sin(w2 * t));
        const float r = static_cast<float>(0.3 * std::sin(w1 * t + 0.6) + 0.15 * std::sin(w2 * t));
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

}  // namespace ostrel
