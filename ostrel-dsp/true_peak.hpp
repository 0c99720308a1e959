#pragma once
// 4× oversampling true-peak estimate of one channel: a 48-tap Hann-windowed
// sinc split into four polyphase branches of 12 taps. For every input sample
// it returns the largest absolute value of the four interpolated values that
// sample produces (linear, 1.0 = full scale).
#include <cmath>
#include <cstddef>

namespace ostrel {

inline constexpr std::size_t kTruePeakPhases = 4;
inline constexpr std::size_t kTruePeakTaps = 12;

struct TruePeakDetector {
    // phases[k][p] is tap k of phase p: tap-major, so one tap of all four
    // phases is a contiguous vector.
    alignas(32) double phases[kTruePeakTaps][kTruePeakPhases];
    // The last 12 inputs as a ring stored twice: slot i and slot i + 12 hold
    // the same sample, so the 12 newest are always contiguous and the inner
    // loop needs no modulo.
    alignas(32) double history[2 * kTruePeakTaps];
    // The slot the next input goes to, 0..11.
    std::size_t position;
};

// Coefficients computed, history zero, position 0.
TruePeakDetector true_peak_new() noexcept;

// History zero and position 0; the coefficients stay.
void true_peak_clear(TruePeakDetector& d) noexcept;

// Pushes one sample and returns its peak estimate (>= 0; NaN phases skipped).
inline double true_peak_process(TruePeakDetector& d, double x) noexcept {
    d.history[d.position] = x;
    d.history[d.position + kTruePeakTaps] = x;
    const double* newest = &d.history[d.position + kTruePeakTaps];
    d.position = d.position + 1 == kTruePeakTaps ? 0 : d.position + 1;

    // The four phases form one vector; each lane is summed from tap 0 upward.
    using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
    Lanes y = {0, 0, 0, 0};
    for (std::size_t k = 0; k < kTruePeakTaps; ++k) {
        Lanes c;
        __builtin_memcpy(&c, d.phases[k], sizeof c);
        y += c * newest[-static_cast<std::ptrdiff_t>(k)];
    }
    double peak = 0;
    for (std::size_t p = 0; p < kTruePeakPhases; ++p) {
        const double a = std::fabs(y[p]);
        if (a > peak) peak = a;
    }
    return peak;
}

}  // namespace ostrel
