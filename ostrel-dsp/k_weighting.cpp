#include "ostrel-dsp/k_weighting.hpp"

#include <cmath>

namespace ostrel {

namespace {

// π times the corner frequency of each stage, and the stage constants.
constexpr double k_shelf_c = 5284.078578647628;
constexpr double k_shelf_q = 0.7071752369554196;
constexpr double k_shelf_vh = 1.5848647011308556;
constexpr double k_shelf_vb = 1.2587209302325617;
constexpr double k_high_pass_c = 119.8061151453059;
constexpr double k_high_pass_q = 0.5003270373238773;

Biquad design_shelf(double fs) noexcept {
    const double k = std::tan(k_shelf_c / fs);
    const double a0 = 1 + k / k_shelf_q + k * k;
    Biquad f;
    f.b0 = (k_shelf_vh + k_shelf_vb * k / k_shelf_q + k * k) / a0;
    f.b1 = 2 * (k * k - k_shelf_vh) / a0;
    f.b2 = (k_shelf_vh - k_shelf_vb * k / k_shelf_q + k * k) / a0;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / k_shelf_q + k * k) / a0;
    return f;
}

Biquad design_high_pass(double fs) noexcept {
    const double k = std::tan(k_high_pass_c / fs);
    const double a0 = 1 + k / k_high_pass_q + k * k;
    Biquad f;
    f.b0 = 1;
    f.b1 = -2;
    f.b2 = 1;
    f.a1 = 2 * (k * k - 1) / a0;
    f.a2 = (1 - k / k_high_pass_q + k * k) / a0;
    return f;
}

}  // namespace

KWeighting k_weighting_design(double sample_rate) noexcept {
    return KWeighting{design_shelf(sample_rate), design_high_pass(sample_rate)};
}

}  // namespace ostrel
