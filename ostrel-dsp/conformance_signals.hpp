#pragma once
// Test signals synthesised at test time for the conformance suites: stereo
// sine steps at a level per step, and seeded band-limited noise. Interleaved.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "ostrel-dsp/meter.hpp"

namespace ostrel::test {

struct Step {
    double dbfs;  // peak level of the sine in both channels
    double seconds;
};

// A phase-continuous sine through the steps, handed to `sink` in interleaved
// chunks (pointer, frames) so long cases need no big buffer.
template <class Sink>
void sine_steps(double rate, double freq, const std::vector<Step>& steps, Sink sink) {
    constexpr std::size_t kChunk = 4096;
    double buffer[2 * kChunk];
    std::size_t i = 0;
    for (const Step& s : steps) {
        const double amplitude = std::pow(10.0, s.dbfs / 20);
        const std::size_t end = i + static_cast<std::size_t>(std::llround(s.seconds * rate));
        while (i < end) {
            const std::size_t n = std::min(kChunk, end - i);
            for (std::size_t j = 0; j < n; ++j, ++i) {
                const double x = amplitude * std::sin(2 * std::numbers::pi * freq *
                                                      static_cast<double>(i) / rate);
                buffer[2 * j] = buffer[2 * j + 1] = x;
            }
            sink(static_cast<const double*>(buffer), n);
        }
    }
}

// Gaussian noise through a 127-tap windowed-sinc low-pass at `cutoff` × rate,
// independent per channel, scaled to `rms` before filtering.
inline std::vector<double> band_limited_noise(std::size_t frames, double cutoff, double rms,
                                              unsigned seed) {
    constexpr int kTaps = 127;
    std::vector<double> h(kTaps);
    for (int i = 0; i < kTaps; ++i) {
        const double d = i - (kTaps - 1) / 2.0;
        const double sinc =
            d == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * d) / (std::numbers::pi * d);
        const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (kTaps - 1)) +
                              0.08 * std::cos(4 * std::numbers::pi * i / (kTaps - 1));
        h[static_cast<std::size_t>(i)] = sinc * window;
    }
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> dist(0, rms);
    std::vector<double> raw(2 * (frames + kTaps));
    for (double& x : raw) x = dist(rng);
    std::vector<double> out(2 * frames);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < 2; ++c) {
            double acc = 0;
            for (std::size_t k = 0; k < kTaps; ++k) acc += h[k] * raw[2 * (f + k) + c];
            out[2 * f + c] = acc;
        }
    return out;
}

// In blocks of 960 frames, as an audio callback hands them over.
inline void feed(MeterEngine& m, const double* interleaved, std::size_t frames) {
    constexpr std::size_t kBlock = 960;
    std::array<double, kBlock> left, right;
    for (std::size_t at = 0; at < frames; at += kBlock) {
        const std::size_t n = std::min(kBlock, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = interleaved[2 * (at + i)];
            right[i] = interleaved[2 * (at + i) + 1];
        }
        meter_process_block(m, std::span(left).first(n), std::span(right).first(n));
    }
}

inline void feed(MeterEngine& m, const std::vector<double>& interleaved) {
    feed(m, interleaved.data(), interleaved.size() / 2);
}

}  // namespace ostrel::test
