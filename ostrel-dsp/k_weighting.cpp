/*
 * Designs the two K-weighting sections for a sample rate with the bilinear transform. Each section
 * takes the tangent of its constant over the rate as its pre-warped frequency. The shelf divides
 * all five coefficients by a0, and the high-pass divides only a1 and a2, so both run with a0 taken
 * as 1. The states keep Biquad's zero defaults.
 */
#include "ostrel-dsp/k_weighting.hpp"

#include <cmath>

namespace ostrel {

namespace {

// π times the corner frequency of each stage, and the stage constants.
constexpr double kShelfC = 5284.078578647628;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfVh = 1.5848647011308556;
constexpr double kShelfVb = 1.2587209302325617;
constexpr double kHighPassC = 119.8061151453059;
constexpr double kHighPassQ = 0.5003270373238773;

Biquad design_shelf(double fs) noexcept {
    const double k = std::tan(kShelfC / fs);
    const double a0 = 1 + k / kShelfQ + k * k;
    Biquad f;
    // At DC (z = 1) these sum to a gain of 1, and at Nyquist (z = −1) to a gain of kShelfVh;
    // kShelfVb shapes only the transition.
    f.b0 = (kShelfVh + kShelfVb * k / kShelfQ + k * k) / a0;
    f.b1 = 2 * (k * k - kShelfVh) / a0;
    f.b2 = (kShelfVh - kShelfVb * k / kShelfQ + k * k) / a0;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / kShelfQ + k * k) / a0;
    return f;
}

Biquad design_high_pass(double fs) noexcept {
    const double k = std::tan(kHighPassC / fs);
    const double a0 = 1 + k / kHighPassQ + k * k;
    Biquad f;
    // The numerator stays 1, −2, 1 and is not divided by a0. This puts a double zero at z = 1, so
    // a constant input decays to nothing.
    f.b0 = 1;
    f.b1 = -2;
    f.b2 = 1;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / kHighPassQ + k * k) / a0;
    return f;
}

}  // namespace

KWeighting k_weighting_design(double sample_rate) noexcept {
    return KWeighting{design_shelf(sample_rate), design_high_pass(sample_rate)};
}

}  // namespace ostrel
