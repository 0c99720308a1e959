/*
 * Tests of the spectrum analyzer's size checks, scaling, ring order, smoothing, window shapes and
 * recovery from NaN or infinite samples. Each test builds its own analyzer through spectrum_new
 * and reads results through the compute helper.
 */
#include "ostrel-dsp/spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ostrel {
namespace {

SpectrumConfig config(std::uint64_t n, float smoothing, WindowKind window) {
    SpectrumConfig c;
    c.fft_size = n;
    c.smoothing = smoothing;
    c.window = window;
    return c;
}

// Sizes the output at exactly fft_size / 2, the only length spectrum_compute accepts.
std::vector<float> compute(SpectrumAnalyzer& a, SpectrumChannel ch) {
    std::vector<float> out(a.cfg.fft_size / 2);
    spectrum_compute(a, ch, out);
    return out;
}

void push_constant(SpectrumAnalyzer& a, float l, float r, std::size_t n) {
    const std::vector<float> left(n, l), right(n, r);
    spectrum_push(a, left, right);
}

TEST(Spectrum, AcceptedSizes) {
    for (std::uint64_t n : {32u, 64u, 4096u, 32768u}) {
        SpectrumAnalyzer a = spectrum_new(config(n, 0.8f, WindowKind::Blackman));
        EXPECT_EQ(a.ring_left.size(), n);
        EXPECT_EQ(a.smoothed[4].size(), n / 2);
    }
}

// 0 and 16 fall below 32, 48 is not a power of two, and 65536 lies above 32768.
TEST(SpectrumDeath, RejectedSizes) {
    for (std::uint64_t n : {0u, 16u, 48u, 65536u})
        EXPECT_DEATH(spectrum_new(config(n, 0, WindowKind::Blackman)),
                     "fft_size must be a power of two within 32 to 32768")
            << n;
}

// N = 64 needs 32 outputs, so 33 triggers the fatal message.
TEST(SpectrumDeath, OutputOfTheWrongLength) {
    SpectrumAnalyzer a = spectrum_new(config(64, 0, WindowKind::Blackman));
    std::vector<float> out(33);
    EXPECT_DEATH(spectrum_compute(a, SpectrumChannel::Mono, out), "left == right");
}

// An all-zero ring gives magnitude 0 in every bin, which reads as -inf.
TEST(Spectrum, NothingPushedIsMinusInfinity) {
    SpectrumAnalyzer a = spectrum_new(config(256, 0.8f, WindowKind::Hann));
    for (float v : compute(a, SpectrumChannel::Mono)) EXPECT_EQ(v, -INFINITY);
}

// Mono is (1 + 1) / 2 = 1 and the Blackman window's mean is 0.42, so bin 0 reads 20 log10(0.42),
// about -7.54 dB. Side is (1 - 1) / 2 = 0 in every sample, so every bin is -inf.
TEST(Spectrum, ConstantInputScaling) {
    SpectrumAnalyzer a = spectrum_new(config(1024, 0, WindowKind::Blackman));
    push_constant(a, 1, 1, 1024);
    EXPECT_NEAR(compute(a, SpectrumChannel::Mono)[0], 20 * std::log10(0.42), 1e-4);
    EXPECT_NEAR(compute(a, SpectrumChannel::Left)[0], 20 * std::log10(0.42), 1e-4);
    for (float v : compute(a, SpectrumChannel::Side)) EXPECT_EQ(v, -INFINITY);
}

// A full-scale sine centred on bin 64 reads A/2 · 0.42 there: 1/N scaling,
// no one-sided factor and no window-gain correction.
TEST(Spectrum, SinePlacementAndLevel) {
    constexpr std::size_t kSize = 1024;
    SpectrumAnalyzer a = spectrum_new(config(kSize, 0, WindowKind::Blackman));
    std::vector<float> left(kSize), right(kSize, 0.0f);
    for (std::size_t i = 0; i < kSize; ++i)
        left[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 64 * i / kSize));
    spectrum_push(a, left, right);
    const std::vector<float> out = compute(a, SpectrumChannel::Left);
    const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
    EXPECT_EQ(peak, 64);
    EXPECT_NEAR(out[64], 20 * std::log10(0.21), 1e-3);
    // Sixteen bins away, the Blackman leakage must lie more than 100 dB below the peak.
    EXPECT_LT(out[80], out[64] - 100);
    // Mono and Side are (l ± 0) / 2 here, half the Left amplitude, so they read 6.02 dB lower.
    EXPECT_NEAR(compute(a, SpectrumChannel::Mono)[64], out[64] - 20 * std::log10(2.0), 1e-3);
    EXPECT_NEAR(compute(a, SpectrumChannel::Side)[64], out[64] - 20 * std::log10(2.0), 1e-3);
    EXPECT_EQ(compute(a, SpectrumChannel::Right)[64], -INFINITY);
}

// A NaN sample reaches every bin through the transform; it reads as −∞,
// never as NaN, and only in the channel that was computed.
TEST(Spectrum, NotANumberReadsMinusInfinity) {
    // With smoothing 0.5 and a state of 0, the NaN magnitude gives 0 · 0.5 + NaN · 0.5 = NaN in
    // every Left bin.
    SpectrumAnalyzer a = spectrum_new(config(64, 0.5f, WindowKind::Hann));
    push_constant(a, 0.5f, 0.25f, 64);
    const std::vector<float> left(1, NAN), right(1, 0.0f);
    spectrum_push(a, left, right);
    for (float v : compute(a, SpectrumChannel::Left)) EXPECT_EQ(v, -INFINITY);
    // Right has its own smoothed state and its samples are all finite.
    EXPECT_TRUE(std::isfinite(compute(a, SpectrumChannel::Right)[0]));
}

// One bad sample must not blank a display for the rest of the session: once
// it has left the ring, every bin of every channel is finite again.
TEST(Spectrum, BinsRecoverOnceABadSampleLeavesTheRing) {
    constexpr std::size_t kSize = 4096;
    std::vector<float> clean(kSize), quieter(kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        clean[i] = static_cast<float>(0.5 * std::sin(0.001 * static_cast<double>(i * i)));
        quieter[i] = 0.3f * clean[i];
    }
    const SpectrumChannel channels[] = {SpectrumChannel::Mono, SpectrumChannel::Left,
                                        SpectrumChannel::Right, SpectrumChannel::Mid,
                                        SpectrumChannel::Side};
    for (float bad : {NAN, INFINITY}) {
        SpectrumAnalyzer a = spectrum_new(config(kSize, 0.8f, WindowKind::Blackman));
        spectrum_push(a, clean, quieter);
        const std::vector<float> left(1, bad), right(1, 0.25f);
        // The bad sample becomes the newest pair, inside the next transform of Left, Mono, Mid and
        // Side.
        spectrum_push(a, left, right);
        // Computing every channel now leaves a non-finite state in each channel whose samples
        // include the bad value. Right, fed 0.25, stays finite.
        for (SpectrumChannel ch : channels) compute(a, ch);
        ASSERT_FALSE(std::isfinite(compute(a, SpectrumChannel::Left)[100])) << bad;
        // A full ring of N clean pairs pushes the bad one out, so the following compute restarts
        // those states from fresh magnitudes.
        spectrum_push(a, clean, quieter);
        for (SpectrumChannel ch : channels) {
            const std::vector<float> out = compute(a, ch);
            for (std::size_t k = 0; k < out.size(); ++k)
                ASSERT_TRUE(std::isfinite(out[k]))
                    << bad << ", channel " << static_cast<int>(ch) << ", bin " << k;
        }
    }
}

TEST(Spectrum, SmoothingApproachesGeometrically) {
    SpectrumAnalyzer a = spectrum_new(config(64, 0.8f, WindowKind::Blackman));
    push_constant(a, 1, 1, 64);
    const double target = 0.42;
    double expected = 0;
    for (int step = 1; step <= 4; ++step) {
        // The expected values run 0.084, 0.1512, 0.20496, 0.247968, closing the gap to 0.42 by a
        // factor of 0.8 per call.
        expected = expected * 0.8 + target * 0.2;
        EXPECT_NEAR(std::pow(10.0, compute(a, SpectrumChannel::Mono)[0] / 20), expected, 1e-5)
            << step;
    }
    // Each channel keeps its own state: Mid has not been computed yet.
    EXPECT_NEAR(std::pow(10.0, compute(a, SpectrumChannel::Mid)[0] / 20), 0.2 * target, 1e-5);
}

TEST(Spectrum, PushTakesTheShorterSlice) {
    SpectrumAnalyzer a = spectrum_new(config(32, 0, WindowKind::Blackman));
    const std::vector<float> left(10, 1.0f), right(7, 2.0f);
    spectrum_push(a, left, right);
    // Only 7 pairs are written because the shorter right span sets the count.
    EXPECT_EQ(a.write_pos, 7u);
    EXPECT_EQ(a.ring_right[6], 2.0f);
    EXPECT_EQ(a.ring_left[7], 0.0f);
    push_constant(a, 0, 0, 30);
    // (7 + 30) mod 32 = 5.
    EXPECT_EQ(a.write_pos, 5u);
}

// Only the newest N pairs are analysed, oldest first.
TEST(Spectrum, AnalysesTheNewestPairsInOrder) {
    constexpr std::size_t kSize = 128;
    SpectrumAnalyzer wrapped = spectrum_new(config(kSize, 0, WindowKind::Hann));
    SpectrumAnalyzer fresh = spectrum_new(config(kSize, 0, WindowKind::Hann));
    // Of the 173 samples, the first 45 are overwritten, leaving write_pos at 45 in wrapped and 0
    // in fresh.
    std::vector<float> signal(kSize + 45);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i * i)));
    spectrum_push(wrapped, signal, signal);
    const std::span<const float> newest(signal.data() + 45, kSize);
    spectrum_push(fresh, newest, newest);
    // Equality is exact because both transforms see the same samples in the same order with the
    // same window.
    EXPECT_EQ(compute(wrapped, SpectrumChannel::Left), compute(fresh, SpectrumChannel::Left));
}

TEST(Spectrum, WindowEnds) {
    const SpectrumAnalyzer hann = spectrum_new(config(64, 0, WindowKind::Hann));
    EXPECT_EQ(hann.window.front(), 0.0f);
    EXPECT_EQ(hann.window.back(), 0.0f);
    const SpectrumAnalyzer blackman = spectrum_new(config(64, 0, WindowKind::Blackman));
    EXPECT_NEAR(blackman.window.front(), 0.0f, 1e-6);
    // Blackman divides by n, not n - 1, so its last point is not the curve's end and stays above
    // zero.
    EXPECT_GT(blackman.window.back(), 1e-4f);
    // 7 is neither enumerator, and make_window treats anything other than Hann as Blackman.
    const SpectrumAnalyzer other = spectrum_new(config(64, 0, static_cast<WindowKind>(7)));
    EXPECT_EQ(other.window, blackman.window);
}

}  // namespace
}  // namespace ostrel
