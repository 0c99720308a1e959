#pragma once
// The per-100 ms series of a file analysis and the whole-file sums. Each
// channel is accumulated on its own (the two can run on separate threads) and
// the two are merged at the end. Mono files are fed as two identical channels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrel-dsp/k_weighting.hpp"
#include "ostrel-dsp/true_peak.hpp"

namespace ostrel {

struct ChannelAccumulator {
    std::size_t block_len;  // frames per block, max(1, round(0.1 · fs))
    KWeighting k_weighting;
    TruePeakDetector true_peak_detector;
    // The open block: sum of K-weighted squares, highest true peak, sum of squares.
    double energy = 0;
    double peak = 0;
    double squares = 0;
    std::size_t count = 0;
    // The closed blocks, the same three values each.
    std::vector<double> block_energy;
    std::vector<double> block_peak;
    std::vector<double> block_squares;
    // The whole file.
    double true_peak = 0;
    double sample_peak = 0;
    double sum_squares = 0;
    std::uint64_t frames = 0;
};

ChannelAccumulator channel_accumulator_new(double sample_rate);

void channel_block_close(ChannelAccumulator& acc);

inline void channel_accumulate(ChannelAccumulator& acc, double x) {
    const double tp = true_peak_process(acc.true_peak_detector, x);
    const double k = k_weighting_process(acc.k_weighting, x);
    acc.energy += k * k;
    if (tp > acc.peak) acc.peak = tp;
    acc.squares += x * x;
    if (tp > acc.true_peak) acc.true_peak = tp;
    const double a = x < 0 ? -x : x;
    if (a > acc.sample_peak) acc.sample_peak = a;
    acc.sum_squares += x * x;
    ++acc.frames;
    if (++acc.count == acc.block_len) channel_block_close(acc);
}

// The end of the file: runs the last samples through the true-peak
// interpolator (its output trails the input by several samples, so a peak
// in the final samples would otherwise be missed) and closes a partial block.
void channel_finish(ChannelAccumulator& acc);

// Both channels' blocks merged; every block has both channels' values.
struct BlockSeries {
    std::vector<double> energy;   // mean K-weighted energy of both channels
    std::vector<double> peak_db;  // highest true peak of both, dBTP
    std::vector<double> rms_db;   // RMS of both channels, dBFS
};

// Two finished accumulators fed with the same number of frames.
BlockSeries merge_channels(const ChannelAccumulator& left, const ChannelAccumulator& right);

}  // namespace ostrel
