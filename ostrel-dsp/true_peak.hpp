#pragma once
// 4× oversampling true-peak estimate of one channel: a 48-tap Hann-windowed
// sinc split into four polyphase branches of 12 taps. For every input sample
// it returns the largest absolute value of the four interpolated values that
// sample produces (linear, 1.0 = full scale).
#include <cmath>
#include <cstddef>

namespace ostrel {

inline constexpr std::size_t k_true_peak_phases = 4;
inline constexpr std::size_t k_true_peak_taps = 12;

struct TruePeakDetector {
    // phases[k][p] is tap k of phase p: tap-major, so one tap of all four
    // phases is a contiguous vector.
    alignas(32) double phases[k_true_peak_taps][k_true_peak_phases];
    // The last 12 inputs as a ring stored twice: slot i and slot i + 12 hold
    // the same sample, so the 12 newest are always contiguous and the inner
    // loop needs no modulo.
    alignas(32) double history[2 * k_true_peak_taps];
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
    d.history[d.position + k_true_peak_taps] = x;
    const double* newest = &d.history[d.position + k_true_peak_taps];
    d.position = d.position + 1 == k_true_peak_taps ? 0 : d.position + 1;

    // The four phases form one vector; each lane is summed from tap 0 upward.
    using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
    Lanes y = {0, 0, 0, 0};
    for (std::size_t k = 0; k < k_true_peak_taps; ++k) {
        Lanes c;
        __builtin_memcpy(&c, d.phases[k], sizeof c);
        y += c * newest[-static_cast<std::ptrdiff_t>(k)];
    }
    double peak = 0;
    for (std::size_t p = 0; p < k_true_peak_phases; ++p) {
        const double a = std::fabs(y[p]);
        if (a > peak) peak = a;
    }
    return peak;
}

}  // namespace ostrel
