#pragma once
// The per-100 ms series of a file analysis and the whole-file sums. Each
// channel is accumulated on its own (the two can run on separate threads) and
// the two are merged at the end. Mono files are fed as two identical channels.
#include <algorithm>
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

// Feeds `n` samples. The filters run a block at a time (true_peak_process_block,
// k_weighting_process_block), then the sums take each sample in order.
template <class Sample>
inline void channel_accumulate_block(ChannelAccumulator& acc, const Sample* x, std::size_t n) {
    double tp[kTruePeakBlock];
    double k[kTruePeakBlock];
    for (std::size_t start = 0; start < n; start += kTruePeakBlock) {
        const std::size_t len = std::min(kTruePeakBlock, n - start);
        true_peak_process_block(acc.true_peak_detector, x + start, len, tp);
        k_weighting_process_block(acc.k_weighting, x + start, len, k);
        for (std::size_t i = 0; i < len; ++i) {
            const double v = x[start + i];
            acc.energy += k[i] * k[i];
            if (tp[i] > acc.peak) acc.peak = tp[i];
            acc.squares += v * v;
            if (tp[i] > acc.true_peak) acc.true_peak = tp[i];
            const double a = v < 0 ? -v : v;
            if (a > acc.sample_peak) acc.sample_peak = a;
            acc.sum_squares += v * v;
            ++acc.frames;
            if (++acc.count == acc.block_len) channel_block_close(acc);
        }
    }
}

inline void channel_accumulate(ChannelAccumulator& acc, double x) {
    channel_accumulate_block(acc, &x, 1);
}

// The end of the file: runs the last samples through the true-peak
// interpolator (its output trails the input by several samples, so a peak
// in the final samples would otherwise be missed) and closes a partial block.
void channel_finish(ChannelAccumulator& acc);

// Both channels' blocks merged; every block has both channels' values. A
// partial last block counts for the peaks and the RMS, but, as an incomplete
// gating block is discarded, it has no energy: it forms no momentary block
// and no short-term value.
struct BlockSeries {
    std::vector<double> energy;   // mean K-weighted energy of both channels; full blocks only
    std::vector<double> peak_db;  // highest true peak of both, dBTP
    std::vector<double> rms_db;   // RMS of both channels, dBFS
};

// Two finished accumulators fed with the same number of frames.
BlockSeries merge_channels(const ChannelAccumulator& left, const ChannelAccumulator& right);

}  // namespace ostrel
