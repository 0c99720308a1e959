/*
 * Tests of the 4× true-peak detector against known tap values, settled tones, NaN inputs and
 * clearing. They also check it against a plain per-sample sum that every SIMD path and every block
 * size must match bit for bit.
 */
#include "ostrel-dsp/true_peak.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ostrel-dsp/simd_path.hpp"

namespace ostrel {
namespace {

double settle(TruePeakDetector& d, const std::vector<double>& period, int repeats) {
    double peak = 0;
    for (int r = 0; r < repeats; ++r)
        for (double x : period) peak = std::max(peak, true_peak_process(d, x));
    return peak;
}

TEST(TruePeak, ImpulseResponse) {
    TruePeakDetector d = true_peak_new();
    // After an impulse, the output for sample i is the largest |tap| among prototype taps 4i .. 4i
    // + 3. The centre at 23.5 puts the two largest, 0.973, at samples 5 and 6, and the rest mirror
    // around them.
    const double expected[] = {0.00097, 0.0102, 0.0335, 0.0803, 0.186,  0.973,
                               0.973,   0.186,  0.0803, 0.0335, 0.0102, 0.00097};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const double y = true_peak_process(d, i == 0 ? 1.0 : 0.0);
        EXPECT_NEAR(y, expected[i], expected[i] * 0.01) << "sample " << i;
    }
    // The impulse has left the 12-slot history, so every sum is exactly 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(true_peak_process(d, 0.0), 0.0);
}

TEST(TruePeak, PhaseGains) {
    const TruePeakDetector d = true_peak_new();
    // Tap 4k + p mirrors tap 47 - 4k - p = 4(11 - k) + (3 - p), so phases 0 and 3 have equal
    // gains, as do phases 1 and 2.
    const double expected[] = {1.00013, 1.00073, 1.00073, 1.00013};
    for (std::size_t p = 0; p < kTruePeakPhases; ++p) {
        double sum = 0;
        for (std::size_t k = 0; k < kTruePeakTaps; ++k) sum += d.phases[k][p];
        EXPECT_NEAR(sum, expected[p], 1e-5) << "phase " << p;
    }
}

TEST(TruePeak, SettledReadings) {
    struct Case {
        const char* name;
        std::vector<double> period;
        double expected;
        double tol;
    };
    const double h = std::sqrt(0.5);
    // A constant 1 reads the largest phase gain, 1.00073. The fs/4 samples are only 0.707, but the
    // sine through them peaks at 1, and interpolation lifts the reading to 0.977.
    const Case cases[] = {
        {"silence", {0.0}, 0.0, 0.0},
        {"constant full scale", {1.0}, 1.0007, 1e-4},
        {"fs/4 at 45 degrees", {h, h, -h, -h}, 0.977, 1e-3},
    };
    for (const Case& c : cases) {
        TruePeakDetector d = true_peak_new();
        // The first 100 periods fill the history, so the next 10 read only the steady state.
        settle(d, c.period, 100);
        EXPECT_NEAR(settle(d, c.period, 10), c.expected, c.tol) << c.name;
    }
}

// A NaN sample blanks the phases it reaches (reading 0, never NaN) and leaves
// no trace once it has left the 12-sample history.
TEST(TruePeak, NotANumberIsPassedOver) {
    TruePeakDetector d = true_peak_new();
    TruePeakDetector ref = true_peak_new();
    for (int i = 0; i < 40; ++i) {
        const double x = std::sin(i * 0.3);
        const double y =
            true_peak_process(d, i == 20 ? std::numeric_limits<double>::quiet_NaN() : x);
        const double y_ref = true_peak_process(ref, i == 20 ? 0.0 : x);
        EXPECT_FALSE(std::isnan(y));
        // For 12 calls the NaN is in the history and every phase sum is NaN, so the zero floor
        // leaves 0.
        if (i >= 20 && i < 32) {
            EXPECT_EQ(y, 0.0) << i;
        } else if (i >= 32) {
            // Once the NaN has left, both histories hold the same 12 samples and the outputs agree
            // exactly.
            EXPECT_EQ(y, y_ref) << i;
        }
    }
}

TEST(TruePeak, ClearKeepsCoefficients) {
    TruePeakDetector d = true_peak_new();
    // 17 pushes leave position at 5, so clear must reset the slot as well as the history.
    for (int i = 0; i < 17; ++i) true_peak_process(d, 0.9);
    true_peak_clear(d);
    TruePeakDetector fresh = true_peak_new();
    for (int i = 0; i < 30; ++i) {
        const double x = std::cos(i * 0.7);
        EXPECT_EQ(true_peak_process(d, x), true_peak_process(fresh, x));
    }
}

// The interpolator as written out sample by sample: phase p's value is the
// sum over taps k = 0..11, from 0 upward, of phases[k][p] times the input
// k samples back; the result is the largest absolute value, NaN skipped.
std::vector<double> plain_peaks(const std::vector<double>& x) {
    const TruePeakDetector d = true_peak_new();
    std::vector<double> peaks;
    for (std::size_t n = 0; n < x.size(); ++n) {
        double peak = 0;
        for (std::size_t p = 0; p < kTruePeakPhases; ++p) {
            double y = 0;
            // Indices before 0 read as 0, which matches the zero history of a new detector.
            for (std::size_t k = 0; k < kTruePeakTaps; ++k)
                y += d.phases[k][p] * (n >= k ? x[n - k] : 0.0);
            // fabs(y) > peak is false for NaN, so NaN phases are skipped.
            if (std::fabs(y) > peak) peak = std::fabs(y);
        }
        peaks.push_back(peak);
    }
    return peaks;
}

// Every path and every way of cutting the input into blocks gives the plain
// sum's bits, NaN, infinity and signed zeros included.
TEST(TruePeak, BlocksOnEveryPathMatchThePlainSum) {
    std::vector<double> x;
    // Every 97th sample is scaled by 3.0, well over full scale.
    for (int i = 0; i < 700; ++i) x.push_back(std::sin(i * 0.37) * (i % 97 == 0 ? 3.0 : 0.9));
    x[100] = std::numeric_limits<double>::quiet_NaN();
    x[300] = std::numeric_limits<double>::infinity();
    x[500] = -0.0;
    const std::vector<double> expected = plain_peaks(x);
    for (const SimdPath path : simd_paths_of_cpu()) {
        // Sizes fall below, at and above the four-lane group and the 12-tap history, up to
        // kTruePeakBlock. 700 is not a multiple of most of them, so a short last block is
        // exercised.
        for (const std::size_t block : {1, 3, 4, 5, 12, 13, 63, 64}) {
            TruePeakDetector d = true_peak_new();
            std::vector<double> peaks(x.size());
            run_on_path(path, [&] {
                for (std::size_t i = 0; i < x.size(); i += block)
                    true_peak_process_block(d, x.data() + i, std::min(block, x.size() - i),
                                            peaks.data() + i);
            });
            // memcmp compares bits, so -0.0 against 0.0, or differing NaN bits, counts as a
            // mismatch.
            EXPECT_EQ(std::memcmp(peaks.data(), expected.data(), x.size() * sizeof(double)), 0)
                << simd_path_name(path) << ", blocks of " << block;
        }
    }
}

}  // namespace
}  // namespace ostrel
