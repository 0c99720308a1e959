#include "ostrel-dsp/true_peak.hpp"

#include <cmath>
#include <numbers>

namespace ostrel {

namespace {

// Tap i of the 48-tap prototype: sin(π·d/4)/(π·d) under a symmetric Hann
// window, times 4 so each phase has a gain of about 1. The centre lies
// between taps 23 and 24, so d is never 0.
double prototype_tap(std::size_t i) noexcept {
    const double n = static_cast<double>(kTruePeakPhases * kTruePeakTaps);
    const double d = static_cast<double>(i) - 23.5;
    const double s = std::sin(d * 0.7853981633974483) / (d * std::numbers::pi);
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1));
    return w * s * 4;
}

}  // namespace

TruePeakDetector true_peak_new() noexcept {
    TruePeakDetector d{};
    for (std::size_t p = 0; p < kTruePeakPhases; ++p)
        for (std::size_t k = 0; k < kTruePeakTaps; ++k)
            d.phases[k][p] = prototype_tap(kTruePeakPhases * k + p);
    true_peak_clear(d);
    return d;
}

void true_peak_clear(TruePeakDetector& d) noexcept {
    for (double& h : d.history) h = 0;
    d.position = 0;
}

}  // namespace ostrel
