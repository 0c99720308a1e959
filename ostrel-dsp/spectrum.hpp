#pragma once
// Smoothed FFT magnitudes in dB of the last `fft_size` stereo sample pairs,
// for one channel combination at a time. Editor window thread only; every
// buffer and the FFT plan are made by spectrum_new, so pushing and computing
// allocate nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ostrel {

// Any byte other than Hann means Blackman.
enum class WindowKind : std::uint8_t { Blackman = 0, Hann = 1 };

enum class SpectrumChannel : std::uint8_t { Mono = 0, Left = 1, Right = 2, Mid = 3, Side = 4 };
inline constexpr std::size_t kSpectrumChannels = 5;

struct SpectrumConfig {
    std::uint64_t fft_size = 4096;  // a power of two, 32 ..= 32768
    float smoothing = 0.8f;         // weight of the previous value
    float min_db = -100;            // display range, kept for the panels
    float max_db = -30;
    WindowKind window = WindowKind::Blackman;
};

struct FftwFree {
    void operator()(void* p) const noexcept;
};
struct FftwPlan;  // the FFT library's plan, behind a shared handle

struct SpectrumAnalyzer {
    std::vector<float> ring_left;
    std::vector<float> ring_right;
    std::size_t write_pos = 0;  // next slot to write, also the oldest sample
    std::vector<float> window;
    std::unique_ptr<float[], FftwFree> fft_input;
    std::unique_ptr<float[][2], FftwFree> fft_output;            // N/2 + 1 (re, im)
    std::array<std::vector<float>, kSpectrumChannels> smoothed;  // linear, N/2 each
    SpectrumConfig cfg;
    std::shared_ptr<FftwPlan> plan;
};

// A fft_size outside the allowed set is fatal.
SpectrumAnalyzer spectrum_new(SpectrumConfig cfg);

// Appends min(len(left), len(right)) pairs to the rings.
void spectrum_push(SpectrumAnalyzer& a, std::span<const float> left,
                   std::span<const float> right) noexcept;

// Fills `out` (exactly N/2 values, else fatal) with the smoothed dB magnitude
// of bins 0 .. N/2 − 1 of the ring contents, oldest sample first; −∞ where
// the magnitude is 0. Bin k is k × rate / N; 1/N scaling only. A smoothed
// value that is not finite restarts from the new magnitude.
void spectrum_compute(SpectrumAnalyzer& a, SpectrumChannel channel, std::span<float> out) noexcept;

}  // namespace ostrel
