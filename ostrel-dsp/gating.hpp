#pragma once
// BS.1770 gating over exact values, for the meter's exact mode and for the
// whole-file analysis: integrated loudness of 400 ms gating blocks (absolute
// gate −70 LUFS, relative gate −10 LU) and loudness range of short-term
// values (relative gate −20 LU, 10th to 95th percentile).
//
// NaN rule: every gate is a strict "greater than", which NaN fails, so a NaN
// takes part in no sum and never reaches the sort; the sort uses the total
// order of doubles besides, so no input can break it. Infinities pass or fail
// the gates like any other value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "common/saturate.hpp"

namespace ostrel {

inline constexpr double kAbsoluteGate = -70;

// One 400 ms gating block.
struct GatingBlock {
    double power = 0;     // mean of both channels' summed mean squares
    double loudness = 0;  // LUFS of `power`
};

// BS.1770 loudness of a power: 10·log10(p) − 0.691; −∞ unless p > 0.
inline double loudness_of_power(double power) noexcept {
    return power > 0 ? 10 * std::log10(power) - 0.691 : -std::numeric_limits<double>::infinity();
}

// Interpolated quantile q of `n` ascending values, read by rank through
// `value_at` (a sorted array, or a histogram walked by count).
template <class ValueAt>
double interpolated_quantile(double q, std::uint64_t n, ValueAt value_at) noexcept {
    const double pos = q * static_cast<double>(n - 1);
    const auto lo = saturating_cast<std::uint64_t>(std::floor(pos));
    const auto hi = saturating_cast<std::uint64_t>(std::ceil(pos));
    const double v_lo = value_at(lo);
    if (lo == hi) return v_lo;
    return v_lo + (pos - static_cast<double>(lo)) * (value_at(hi) - v_lo);
}

// Integrated loudness of `blocks` followed by `more` (a ring's contents come
// as two runs), summed in that order; −∞ when no block passes both gates.
double integrated_of(std::span<const GatingBlock> blocks,
                     std::span<const GatingBlock> more = {}) noexcept;

// Copies the values above the absolute gate, in order, to the front of
// `out` (at least as long as `values`); returns how many there were.
std::size_t copy_above_absolute_gate(std::span<const double> values,
                                     std::span<double> out) noexcept;

// The values above the absolute gate, in order.
std::vector<double> keep_above_absolute_gate(std::span<const double> values);

// Loudness range of values that passed the absolute gate; reorders `kept`.
// 0 when fewer than two values pass the relative gate.
double loudness_range_of_kept(std::span<double> kept) noexcept;

// Loudness range of short-term values: keep_above_absolute_gate, then
// loudness_range_of_kept.
double loudness_range_of(std::span<const double> short_term);

}  // namespace ostrel
