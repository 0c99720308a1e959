/*
 * Computes whole-file integrated loudness and loudness range by keeping every block and gating in
 * two passes. integrated_of averages the energy of the blocks above −70 LUFS, sets a relative gate
 * 10 LU below that mean's loudness, and averages the blocks above both gates. loudness_range_of
 * applies the same two-step gating to short-term values with a 20 LU relative gate. It then sorts
 * the survivors and takes the spread between the 10th and 95th percentiles.
 */
#include "ostrel-media/loudness_gating.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include "ostrel-media/levels.hpp"

namespace ostrel {

namespace {

constexpr double k_absolute_gate = -70.0;
constexpr double k_neg_inf = -std::numeric_limits<double>::infinity();

// Mean energy of the blocks louder than `gate` (and than the absolute gate);
// `count` receives how many there were.
double mean_energy_above(std::span<const GatingBlock> blocks, double gate, std::size_t& count) {
    double sum = 0;
    count = 0;
    for (const GatingBlock& b : blocks) {
        // Both comparisons are strict, so a block exactly at a gate is left out.
        if (b.loudness > k_absolute_gate && b.loudness > gate) {
            sum += b.power;
            ++count;
        }
    }
    // Returns 0 when no block passes; callers must check count before taking the loudness of the
    // result.
    return count ? sum / static_cast<double>(count) : 0;
}

// Percentile `p` of ascending `v` (at least one value), interpolated linearly.
double percentile(const std::vector<double>& v, double p) {
    // For 5 sorted values and p = 0.95, pos = 3.8, so the result is v[3] + 0.8 × (v[4] − v[3]).
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = static_cast<std::size_t>(std::ceil(pos));
    if (lo == hi) return v[lo];
    return v[lo] + (pos - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

}  // namespace

double integrated_of(std::span<const GatingBlock> blocks) {
    std::size_t count = 0;
    // A gate of negative infinity leaves only the absolute gate in force on this first pass.
    const double mean = mean_energy_above(blocks, k_neg_inf, count);
    if (count == 0) return k_neg_inf;
    const double relative_gate = loudness_of_energy(mean) - 10.0;
    const double gated = mean_energy_above(blocks, relative_gate, count);
    return count ? loudness_of_energy(gated) : k_neg_inf;
}

std::vector<double> keep_above_absolute_gate(std::span<const double> short_term) {
    std::vector<double> kept;
    for (double v : short_term)
        if (v > k_absolute_gate) kept.push_back(v);
    return kept;
}

double loudness_range_of(std::span<const double> short_term) {
    const std::vector<double> kept = keep_above_absolute_gate(short_term);
    if (kept.size() < 2) return 0;
    double energy = 0;
    for (double v : kept) energy += std::pow(10.0, v / 10.0);
    // The relative gate sits 20 LU below the loudness of the kept values' mean energy, converted
    // back through 10^(v/10).
    const double gate = 10.0 * std::log10(energy / static_cast<double>(kept.size())) - 20.0;
    std::vector<double> gated;
    for (double v : kept)
        if (v > gate) gated.push_back(v);
    if (gated.size() < 2) return 0;
    std::ranges::sort(gated, [](double a, double b) { return std::strong_order(a, b) < 0; });
    return percentile(gated, 0.95) - percentile(gated, 0.10);
}

}  // namespace ostrel
