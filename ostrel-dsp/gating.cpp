/*
 * Computes BS.1770 integrated loudness from gating blocks and loudness range from short-term
 * values, working on exact values rather than bins. Integrated loudness passes twice over the same
 * blocks. The first pass sets no relative gate and finds the mean power; the second keeps only
 * blocks above that mean's loudness less 10. power_above walks both runs in order, so a ring split
 * in two sums exactly as one list would. Loudness range compacts the values above a relative gate
 * to the front of the caller's buffer, then sorts them and reads interpolated percentiles.
 */
#include "ostrel-dsp/gating.hpp"

#include <algorithm>
#include <compare>

namespace ostrel {

namespace {

// Given as the relative gate, this leaves only the absolute gate in force, because every value
// above −70 is above −∞.
constexpr double kNegInf = -std::numeric_limits<double>::infinity();

struct PowerSum {
    double sum = 0;
    std::uint64_t count = 0;
};

void add_above(PowerSum& acc, std::span<const GatingBlock> blocks, double gate) noexcept {
    for (const GatingBlock& b : blocks) {
        // Loudness only selects a block; power is what gets summed.
        if (b.loudness > kAbsoluteGate && b.loudness > gate) {
            acc.sum += b.power;
            acc.count += 1;
        }
    }
}

PowerSum power_above(std::span<const GatingBlock> blocks, std::span<const GatingBlock> more,
                     double gate) noexcept {
    PowerSum acc;
    add_above(acc, blocks, gate);
    add_above(acc, more, gate);
    return acc;
}

// Callers check that count is above 0 first, so this never divides by zero.
double mean_power(const PowerSum& p) noexcept { return p.sum / static_cast<double>(p.count); }

}  // namespace

double integrated_of(std::span<const GatingBlock> blocks,
                     std::span<const GatingBlock> more) noexcept {
    const PowerSum all = power_above(blocks, more, kNegInf);
    if (all.count == 0) return kNegInf;
    // Example: 100 blocks at −30 and 100 at −10 have a mean power that reads about −13 LUFS. The
    // gate is then about −23, and only the −10 blocks pass the second pass.
    const double relative_gate = loudness_of_power(mean_power(all)) - 10;
    const PowerSum gated = power_above(blocks, more, relative_gate);
    return gated.count == 0 ? kNegInf : loudness_of_power(mean_power(gated));
}

std::size_t copy_above_absolute_gate(std::span<const double> values,
                                     std::span<double> out) noexcept {
    std::size_t n = 0;
    for (double v : values)
        if (v > kAbsoluteGate) out[n++] = v;
    return n;
}

std::vector<double> keep_above_absolute_gate(std::span<const double> values) {
    // Sized for the worst case, then shrunk to the number copied; shrinking keeps the first n
    // values in order.
    std::vector<double> kept(values.size());
    kept.resize(copy_above_absolute_gate(values, kept));
    return kept;
}

double loudness_range_of_kept(std::span<double> kept) noexcept {
    // With fewer than two values there is no spread, and this check also keeps the mean below from
    // dividing by zero.
    if (kept.size() < 2) return 0;
    double energy = 0;
    // The mean is taken as energy, 10^(v/10) with no 0.691 offset, and 10·log10 undoes it, so the
    // gate lies 20 LU below the loudness of the mean energy.
    for (double v : kept) energy += std::pow(10.0, v / 10);
    const double gate = 10 * std::log10(energy / static_cast<double>(kept.size())) - 20;
    std::size_t k = 0;
    for (double v : kept)
        if (v > gate) kept[k++] = v;
    if (k < 2) return 0;
    const std::span<double> gated = kept.first(k);
    std::ranges::sort(gated, [](double a, double b) { return std::strong_order(a, b) < 0; });
    const auto value_at = [&](std::uint64_t r) { return gated[r]; };
    // Example: kept values −20 and −10 both pass the gate (about −32.6). p95 sits at rank 0.95,
    // giving −10.5, and p10 at rank 0.1, giving −19, so the range is 8.5.
    return interpolated_quantile(0.95, k, value_at) - interpolated_quantile(0.10, k, value_at);
}

double loudness_range_of(std::span<const double> short_term) {
    std::vector<double> kept = keep_above_absolute_gate(short_term);
    return loudness_range_of_kept(kept);
}

}  // namespace ostrel
