/*
 * Builds the silent snapshot a meter reads before any audio and after meter_reset.
 */
#include "ostrel-dsp/snapshot.hpp"

#include <limits>

namespace ostrel {

MeterSnapshot initial_meter_snapshot() noexcept {
    constexpr float kFloor = -120.0f;
    constexpr float kNegInf = -std::numeric_limits<float>::infinity();
    // Value-initialization zeroes every member first; levels then take the −120 dB floor, loudness
    // −∞, and crest and PLR NaN, which readers test with isnan.
    MeterSnapshot s{};
    s.overs_left = s.overs_right = 0;
    s.true_peak_left = s.true_peak_right = kFloor;
    s.rms_left = s.rms_right = kFloor;
    s.sample_peak_left = s.sample_peak_right = kFloor;
    s.momentary = s.short_term = s.integrated = kNegInf;
    s.loudness_range = 0;
    s.true_peak_max_left = s.true_peak_max_right = s.true_peak_max = kFloor;
    s.rms_mid = s.rms_side = kFloor;
    s.peak_mid = s.peak_side = kFloor;
    s.crest = std::numeric_limits<float>::quiet_NaN();
    s.plr = std::numeric_limits<float>::quiet_NaN();
    s.correlation = 0;
    s.channels = 2;
    return s;
}

}  // namespace ostrel
