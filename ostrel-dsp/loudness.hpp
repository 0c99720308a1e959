#pragma once
// BS.1770 / EBU R 128 loudness from K-weighted squares: 100 ms blocks,
// momentary (last 4 blocks), short-term (last 30), gated integrated loudness
// and loudness range, recomputed whenever a block closes.
//
// Two storage modes: histograms of 0.01 LU bins from −70 LUFS up past the
// loudest finite input (fixed memory, covers everything since the last
// clear) or exact rings of the last `history_len` gating blocks and
// short-term values. All storage is allocated
// by loudness_state_new; nothing after.
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "ostrel-dsp/gating.hpp"

namespace ostrel {

// The histogram's top, above any loudness that finite 32-bit samples can
// make, so that it counts every value the exact gating counts: a sample is at
// most 3.41e38, the K-weighting's impulse response sums to less than 3.45 in
// magnitude at any rate, and two channels then read at most
// 10·log10(2·(3.45·3.41e38)²) − 0.691 ≈ +783.7 LUFS. 85 400 bins: the four
// arrays take 2.7 MB.
inline constexpr double kLoudnessTop = 784;
inline constexpr auto kLoudnessBins = static_cast<std::size_t>((kLoudnessTop + 70) * 100);
inline constexpr std::size_t kLoudnessBlocks = 30;

// The scans walk the bins a group at a time and pass over a group that holds
// nothing whole, so one far-off value (a single huge sample) costs a few
// groups instead of every bin between it and the rest.
inline constexpr std::size_t kBinsPerGroup = 256;
inline constexpr std::size_t kLoudnessGroups = (kLoudnessBins + kBinsPerGroup - 1) / kBinsPerGroup;

// Mean squares of one 100 ms block.
struct BlockPower {
    double left = 0;
    double right = 0;
};

// Bin j counts loudness values from −70 + 0.01·j upward.
// A run of histogram bins, empty when low >= high.
struct BinSpan {
    std::size_t low = kLoudnessBins;
    std::size_t high = 0;
};

struct Histogram {
    std::vector<std::uint64_t> momentary_counts;
    std::vector<double> momentary_energy;
    std::vector<std::uint64_t> short_term_counts;
    std::vector<double> short_term_energy;
    // Σ of the counts of each group of kBinsPerGroup bins.
    std::vector<std::uint64_t> momentary_groups;
    std::vector<std::uint64_t> short_term_groups;
    // The bins that hold anything lie in [low, high): the scans that every
    // closed block makes skip the empty rest.
    BinSpan momentary_bins;
    BinSpan short_term_bins;
};

// Rings that overwrite their oldest entry when full.
struct Exact {
    std::vector<GatingBlock> gating_blocks;
    std::size_t gating_write = 0;
    std::size_t gating_count = 0;
    std::vector<double> short_term_values;
    std::size_t short_term_write = 0;
    std::size_t short_term_count = 0;
    std::vector<double> scratch;  // working space of the loudness range
};

using GatingStore = std::variant<Histogram, Exact>;

struct LoudnessState {
    std::size_t block_len = 1;
    double block_sum_left = 0;
    double block_sum_right = 0;
    std::size_t block_count = 0;
    std::array<BlockPower, kLoudnessBlocks> blocks{};
    std::size_t block_write = 0;
    std::size_t block_fill = 0;
    double momentary = 0;  // LUFS, −∞ when undefined
    double short_term = 0;
    double integrated = 0;
    double loudness_range = 0;  // LU, 0 when undefined
    GatingStore gating;
};

// Centre of histogram bin j in LUFS.
inline double loudness_bin_centre(std::size_t j) noexcept {
    return (static_cast<double>(j) + 0.5) * 0.01 - 70;
}

// Histogram bin of a loudness value above −70 LUFS; the top bin takes
// everything from about kLoudnessTop up.
std::size_t loudness_bin(double lufs) noexcept;

// Exact mode needs history_len >= 1 (fatal otherwise); histogram mode ignores it.
LoudnessState loudness_state_new(bool histogram_mode, std::size_t history_len, double sample_rate);

void loudness_finish_block(LoudnessState& s) noexcept;

// Adds one sample's K-weighted squares; closes the block when it is full.
inline void loudness_add(LoudnessState& s, double left_square, double right_square) noexcept {
    s.block_sum_left += left_square;
    s.block_sum_right += right_square;
    s.block_count += 1;
    if (s.block_count >= s.block_len) loudness_finish_block(s);
}

// Starts the measurement again; storage mode and sizes stay.
void loudness_clear(LoudnessState& s) noexcept;

// New block length for `sample_rate`, then loudness_clear.
void loudness_reconfigure(LoudnessState& s, double sample_rate) noexcept;

}  // namespace ostrel
