#pragma once
// The per-100 ms series of a file analysis and the whole-file sums, built
// frame by frame. Mono files are fed as two identical channels; further
// channels are not fed at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrel-dsp/k_weighting.hpp"
#include "ostrel-dsp/true_peak.hpp"

namespace ostrel {

struct BlockSeries {
    std::vector<double> energy;   // mean K-weighted energy of both channels
    std::vector<double> peak_db;  // highest true peak, dBTP
    std::vector<double> rms_db;   // RMS of both channels, dBFS
};

struct BlockAccumulator {
    std::size_t block_len;  // frames per block, max(1, round(0.1 · fs))
    KWeighting k_left, k_right;
    TruePeakDetector tp_left, tp_right;
    // The open block.
    double energy_sum = 0;
    double peak = 0;
    double squares = 0;
    std::size_t count = 0;
    // The whole file.
    double true_peak_left = 0;
    double true_peak_right = 0;
    double sample_peak = 0;
    double sum_squares = 0;
    std::uint64_t frames = 0;
    BlockSeries series;
};

BlockAccumulator block_accumulator_new(double sample_rate);

// Closes the open block, dividing by its own frame count.
void block_close(BlockAccumulator& acc);

inline void block_accumulate(BlockAccumulator& acc, double l, double r) {
    const double tp_l = true_peak_process(acc.tp_left, l);
    const double tp_r = true_peak_process(acc.tp_right, r);
    const double k_l = k_weighting_process(acc.k_left, l);
    const double k_r = k_weighting_process(acc.k_right, r);
    acc.energy_sum += k_l * k_l + k_r * k_r;
    const double tp = tp_l > tp_r ? tp_l : tp_r;
    if (tp > acc.peak) acc.peak = tp;
    acc.squares += l * l + r * r;
    if (tp_l > acc.true_peak_left) acc.true_peak_left = tp_l;
    if (tp_r > acc.true_peak_right) acc.true_peak_right = tp_r;
    const double a_l = l < 0 ? -l : l;
    const double a_r = r < 0 ? -r : r;
    if (a_l > acc.sample_peak) acc.sample_peak = a_l;
    if (a_r > acc.sample_peak) acc.sample_peak = a_r;
    acc.sum_squares += l * l + r * r;
    ++acc.frames;
    if (++acc.count == acc.block_len) block_close(acc);
}

// The end of the file: runs the last samples through the true-peak
// interpolators (their outputs trail the input by several samples, so a peak
// in the final samples would otherwise be missed) and closes a partial block.
void block_accumulator_finish(BlockAccumulator& acc);

}  // namespace ostrel
