#pragma once
// The logarithmic frequency axis shared by the spectrum panels, the
// spectrogram feed and the waterfall: 20 Hz up to min(rate / 2, 20 kHz) over
// the analyser's bins.
#include <cstddef>

namespace ostrel {

inline constexpr float kLn20 = 2.9957323f;
inline constexpr float kLowestHz = 20.0f;
inline constexpr float kHighestHz = 20000.0f;
// Read in place of a rate that is not a positive finite number.
inline constexpr double kFallbackSampleRate = 48000.0;

struct FrequencyScale {
    float sample_rate = 0;  // the rate the axis is built for, as a 32-bit float
    std::size_t bins = 0;
    float hz_per_bin = 0;  // sample_rate / (bins × 2)
    float top = 0;         // min(sample_rate / 2, 20 kHz)
    float lnr = 0;         // ln(top) − ln(20)
};

// A rate that is NaN, infinite or not positive reads as kFallbackSampleRate;
// frequency_scale applies the same rule to the rate as a 32-bit float.
double usable_sample_rate(double rate) noexcept;

// `bins` must be at least 1.
FrequencyScale frequency_scale(double sample_rate, std::size_t bins) noexcept;

// The bin of frequency f: the integer part of f / hz_per_bin, saturated (NaN
// and negative give 0), at most bins − 1.
std::size_t frequency_bin(const FrequencyScale& s, float f) noexcept;

// exp(r × lnr + ln 20): r = 0 is 20 Hz, r = 1 the top.
float frequency_at(const FrequencyScale& s, float r) noexcept;

struct BinRange {
    std::size_t lo = 0, hi = 0;
};

// The bins lo ..< hi that the stretch from f0 up to f1 Hz covers: from
// bin(f0) up to the bin of f1, which belongs to the next stretch; always at
// least one bin, and none past the last.
BinRange bins_between(const FrequencyScale& s, float f0, float f1) noexcept;

// The bins of one of `band_count` logarithmic bands from 20 Hz to the top.
BinRange band_bins(const FrequencyScale& s, std::size_t band, std::size_t band_count) noexcept;

}  // namespace ostrel
