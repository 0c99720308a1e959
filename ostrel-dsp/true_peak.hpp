#pragma once
// 4× oversampling true-peak estimate of one channel: a 48-tap Hann-windowed
// sinc split into four polyphase branches of 12 taps. For every input sample
// it returns the largest absolute value of the four interpolated values that
// sample produces (linear, 1.0 = full scale).
#include <cstddef>

#include "ostrel-dsp/lanes.hpp"

namespace ostrel {

inline constexpr std::size_t kTruePeakPhases = 4;
inline constexpr std::size_t kTruePeakTaps = 12;

struct TruePeakDetector {
    // phases[k][p] is tap k of phase p.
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

// The most samples one true_peak_process_block call takes.
inline constexpr std::size_t kTruePeakBlock = 64;

// Pushes `n` (at most kTruePeakBlock) samples and writes each one's peak
// estimate to peaks[i] (>= 0; NaN phases skipped).
//
// The block is laid out after the 11 newest history samples, and four
// consecutive outputs of one phase form a vector: one load of four inputs per
// tap, and the largest phase is taken lane by lane. Each output is still
// summed from tap 0 upward, so any block split gives the same results.
template <class Sample>
inline void true_peak_process_block(TruePeakDetector& d, const Sample* x, std::size_t n,
                                    double* peaks) noexcept {
    // Lanes4 at any double's alignment, for loads at every offset.
    using Lanes4At = double __attribute__((vector_size(4 * sizeof(double)), aligned(8)));
    constexpr std::size_t kPast = kTruePeakTaps - 1;
    // Room for the last group of four to read past n.
    double line[kPast + kTruePeakBlock + 4];
    for (std::size_t k = 0; k < kPast; ++k) line[k] = d.history[d.position + 1 + k];
    for (std::size_t i = 0; i < n; ++i) line[kPast + i] = x[i];
    for (std::size_t i = n; i < n + 4; ++i) line[kPast + i] = 0;

    const Lanes4 zero = {0, 0, 0, 0};
    for (std::size_t i = 0; i < n; i += 4) {
        Lanes4 y[kTruePeakPhases] = {zero, zero, zero, zero};
        for (std::size_t k = 0; k < kTruePeakTaps; ++k) {
            const Lanes4 in = *reinterpret_cast<const Lanes4At*>(&line[kPast + i - k]);
            for (std::size_t p = 0; p < kTruePeakPhases; ++p) y[p] += d.phases[k][p] * in;
        }
        // max(0, |y0|, |y1|, |y2|, |y3|) passing over NaN: a > b ? a : b
        // keeps b when a is NaN, so the zero floor drops NaN lanes, and the
        // maximum of what is left does not depend on the order it is taken in.
        Lanes4 peak = zero;
        for (Lanes4 a : y) {
            a = a < zero ? -a : a;
            peak = a > peak ? a : peak;
        }
        for (std::size_t j = 0; j < 4 && i + j < n; ++j) peaks[i + j] = peak[j];
    }

    // The ring takes the newest 12 samples of the line.
    for (std::size_t i = n > kTruePeakTaps ? n - kTruePeakTaps : 0; i < n; ++i) {
        const std::size_t slot = (d.position + i) % kTruePeakTaps;
        d.history[slot] = d.history[slot + kTruePeakTaps] = line[kPast + i];
    }
    d.position = (d.position + n) % kTruePeakTaps;
}

// Pushes one sample and returns its peak estimate (>= 0; NaN phases skipped).
inline double true_peak_process(TruePeakDetector& d, double x) noexcept {
    double peak;
    true_peak_process_block(d, &x, 1, &peak);
    return peak;
}

}  // namespace ostrel
