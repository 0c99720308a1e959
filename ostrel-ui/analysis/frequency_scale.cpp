/*
 * Builds the logarithmic frequency axis from a sample rate and a bin count, and maps frequencies
 * and axis shares to analyser bins. frequency_scale computes hz_per_bin, top and lnr once.
 * frequency_bin, frequency_at, bins_between and band_bins read only that struct, so the scale must
 * be rebuilt whenever the rate or the bin count changes.
 */
#include "ostrel-ui/analysis/frequency_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/saturate.hpp"

namespace ostrel {

double usable_sample_rate(double rate) noexcept {
    // Written so that NaN fails the test too.
    return std::isfinite(rate) && rate > 0 ? rate : kFallbackSampleRate;
}

FrequencyScale frequency_scale(double sample_rate, std::size_t bins) noexcept {
    FrequencyScale s;
    // Checked after narrowing: a huge or tiny double rate is no 32-bit rate.
    const float sr = static_cast<float>(sample_rate);
    // The rate is tested after narrowing to float. A double such as 1e300 becomes +∞ and 1e-300
    // becomes 0, so both fall back to 48 kHz even though the double was positive and finite.
    s.sample_rate = std::isfinite(sr) && sr > 0 ? sr : static_cast<float>(kFallbackSampleRate);
    s.bins = bins;
    s.hz_per_bin = s.sample_rate / static_cast<float>(bins * 2);
    // At 32 kHz the top is 16000 Hz. Below a 40 Hz rate the top is under 20 Hz and lnr turns
    // negative, so frequency_at then runs downwards as r rises.
    s.top = std::min(s.sample_rate * 0.5f, kHighestHz);
    s.lnr = std::log(s.top) - kLn20;
    return s;
}

std::size_t frequency_bin(const FrequencyScale& s, float f) noexcept {
    // 1000 Hz at 48 kHz is 1000 / 11.71875 = 85.3, so bin 85. The cap keeps +∞ and huge
    // frequencies on the last bin.
    const auto bin = saturating_cast<std::uint64_t>(f / s.hz_per_bin);
    return static_cast<std::size_t>(std::min<std::uint64_t>(bin, s.bins - 1));
}

float frequency_at(const FrequencyScale& s, float r) noexcept {
    return std::exp(r * s.lnr + kLn20);
}

BinRange bins_between(const FrequencyScale& s, float f0, float f1) noexcept {
    const std::size_t lo = frequency_bin(s, f0);
    // hi is not capped at bins − 1 like lo. The clamp lets it reach bins, so the last stretch can
    // include the last bin, and it keeps at least one bin when f1 falls in lo's bin.
    const auto hi = saturating_cast<std::uint64_t>(f1 / s.hz_per_bin);
    return {lo, static_cast<std::size_t>(std::clamp<std::uint64_t>(hi, lo + 1, s.bins))};
}

BinRange band_bins(const FrequencyScale& s, std::size_t band, std::size_t band_count) noexcept {
    const float count = static_cast<float>(band_count);
    // At 48 kHz, band 0 of 31 runs from 20 Hz to about 25 Hz. That gives bins 1.7 → 1 and 2.1 → 2,
    // so the range is 1 ..< 2.
    return bins_between(s, frequency_at(s, static_cast<float>(band) / count),
                        frequency_at(s, static_cast<float>(band + 1) / count));
}

}  // namespace ostrel
