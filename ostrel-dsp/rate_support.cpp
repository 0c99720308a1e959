/*
 * Compares a sample rate with the lowest rate the K-weighting filters support, and builds the
 * refusal message naming both rates in whole hertz.
 */
#include "ostrel-dsp/rate_support.hpp"

#include <cstdint>

#include "common/saturate.hpp"
#include "ostrel-dsp/k_weighting.hpp"

namespace ostrel {

bool loudness_serves_rate(double sample_rate) noexcept {
    return sample_rate >= kKWeightingLowestRate;
}

std::string unsupported_rate_text(double sample_rate) {
    const auto hz = [](double r) { return std::to_string(saturating_round<std::uint64_t>(r)); };
    return "unsupported sample rate: " + hz(sample_rate) + " Hz (the analysis needs at least " +
           hz(kKWeightingLowestRate) + " Hz)";
}

}  // namespace ostrel
