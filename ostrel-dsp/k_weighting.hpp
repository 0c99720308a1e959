#pragma once
// BS.1770 K-weighting of one channel: a high-frequency shelf followed by the
// RLB high-pass, each a second-order section in transposed direct form II.
// The per-sample functions are inline because they run for every sample on
// the audio thread.

namespace ostrel {

// a0 is normalised to 1.
struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;
};

struct KWeighting {
    Biquad shelf;
    Biquad high_pass;
};

// The lowest rate at which the design holds. At 8000 Hz the response stays
// within 0.55 dB of the analogue prototype up to 0.9 × Nyquist (0.05 dB at
// 1 kHz). Below it the shelf's corner, 1682 Hz, nears Nyquist and the error
// grows (0.86 dB at 6 kHz, 1.4 dB at 4 kHz); below twice that corner,
// 3364 Hz, the shelf's pre-warped tangent turns negative and the filter is
// unstable.
inline constexpr double kKWeightingLowestRate = 8000;

// Coefficients for `sample_rate`, states zeroed.
KWeighting k_weighting_design(double sample_rate) noexcept;

inline double biquad_process(Biquad& f, double x) noexcept {
    const double y = f.b0 * x + f.s1;
    f.s1 = f.b1 * x - f.a1 * y + f.s2;
    f.s2 = f.b2 * x - f.a2 * y;
    return y;
}

inline double k_weighting_process(KWeighting& f, double x) noexcept {
    return biquad_process(f.high_pass, biquad_process(f.shelf, x));
}

}  // namespace ostrel
