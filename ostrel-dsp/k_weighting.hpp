#pragma once
// BS.1770 K-weighting of one channel: a high-frequency shelf followed by the
// RLB high-pass, each a second-order section in transposed direct form II.
// The per-sample functions are inline because they run for every sample on
// the audio thread.
#include <cstddef>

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

// One step of a section in transposed direct form II. T is a double, or a
// vector of doubles that runs one section per lane with the same arithmetic.
template <class T>
inline T biquad_step(T b0, T b1, T b2, T a1, T a2, T& s1, T& s2, T x) noexcept {
    const T y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

inline double biquad_process(Biquad& f, double x) noexcept {
    return biquad_step(f.b0, f.b1, f.b2, f.a1, f.a2, f.s1, f.s2, x);
}

inline double k_weighting_process(KWeighting& f, double x) noexcept {
    return biquad_process(f.high_pass, biquad_process(f.shelf, x));
}

// k_weighting_process of each of `n` samples into out[i]. The filter is
// copied in and out so that its state stays in registers through the loop.
template <class Sample>
inline void k_weighting_process_block(KWeighting& f, const Sample* x, std::size_t n,
                                      double* out) noexcept {
    KWeighting local = f;
    for (std::size_t i = 0; i < n; ++i) out[i] = k_weighting_process(local, x[i]);
    f = local;
}

// k_weighting_process of `n` frames of two channels at once, one per lane of
// a two-double vector, into out_left[i] and out_right[i].
template <class Sample>
inline void k_weighting_process_pair(KWeighting& left, KWeighting& right, const Sample* x_left,
                                     const Sample* x_right, std::size_t n, double* out_left,
                                     double* out_right) noexcept {
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    struct Section {
        Pair b0, b1, b2, a1, a2, s1, s2;
    };
    const auto pack = [](const Biquad& l, const Biquad& r) {
        return Section{{l.b0, r.b0}, {l.b1, r.b1}, {l.b2, r.b2}, {l.a1, r.a1},
                       {l.a2, r.a2}, {l.s1, r.s1}, {l.s2, r.s2}};
    };
    const auto step = [](Section& f, Pair x) {
        return biquad_step(f.b0, f.b1, f.b2, f.a1, f.a2, f.s1, f.s2, x);
    };
    Section shelf = pack(left.shelf, right.shelf);
    Section high_pass = pack(left.high_pass, right.high_pass);
    for (std::size_t i = 0; i < n; ++i) {
        const Pair x = {static_cast<double>(x_left[i]), static_cast<double>(x_right[i])};
        const Pair y = step(high_pass, step(shelf, x));
        out_left[i] = y[0];
        out_right[i] = y[1];
    }
    const auto unpack = [](const Section& f, Biquad& l, Biquad& r) {
        l.s1 = f.s1[0], l.s2 = f.s2[0];
        r.s1 = f.s1[1], r.s2 = f.s2[1];
    };
    unpack(shelf, left.shelf, right.shelf);
    unpack(high_pass, left.high_pass, right.high_pass);
}

}  // namespace ostrel
