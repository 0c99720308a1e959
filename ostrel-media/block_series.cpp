/*
 * Creates, closes and finishes the per-channel accumulators of a file analysis and merges a left
 * and right pair into the block series. A new accumulator gets a 100 ms block length and filters
 * for the sample rate. channel_accumulate_block fills the open block, and channel_block_close
 * moves its three sums into the closed-block vectors. channel_finish must run after the last
 * sample, and merge_channels then reads both finished accumulators.
 */
#include "ostrel-media/block_series.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ostrel-dsp/level_db.hpp"
#include "ostrel-dsp/window_length.hpp"

namespace ostrel {

ChannelAccumulator channel_accumulator_new(double sample_rate) {
    ChannelAccumulator acc;
    acc.block_len = window_length(0.1, sample_rate);
    acc.k_weighting = k_weighting_design(sample_rate);
    acc.true_peak_detector = true_peak_new();
    return acc;
}

void channel_block_close(ChannelAccumulator& acc) {
    acc.block_energy.push_back(acc.energy);
    acc.block_peak.push_back(acc.peak);
    acc.block_squares.push_back(acc.squares);
    acc.energy = 0;
    acc.peak = 0;
    acc.squares = 0;
    acc.count = 0;
}

void channel_finish(ChannelAccumulator& acc) {
    double tail = 0;
    // Feeding kTruePeakTaps - 1 zeros pushes the last real samples through the interpolator's
    // delay line to its output.
    for (std::size_t i = 1; i < kTruePeakTaps; ++i)
        tail = std::max(tail, true_peak_process(acc.true_peak_detector, 0.0));
    acc.true_peak = std::max(acc.true_peak, tail);
    if (acc.count > 0) {
        acc.peak = std::max(acc.peak, tail);
        channel_block_close(acc);
    } else if (!acc.block_peak.empty()) {
        acc.block_peak.back() = std::max(acc.block_peak.back(), tail);
    }
}

BlockSeries merge_channels(const ChannelAccumulator& left, const ChannelAccumulator& right) {
    assert(left.frames == right.frames);
    const std::size_t blocks = left.block_energy.size();
    BlockSeries s;
    s.energy.reserve(blocks);
    s.peak_db.reserve(blocks);
    s.rms_db.reserve(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        // Every block is full but a partial last one.
        const std::size_t frames =
            b + 1 < blocks ? left.block_len : left.frames - (blocks - 1) * left.block_len;
        const auto n = static_cast<double>(frames);
        // The energy series is one shorter than the dB series whenever the last block is partial.
        if (frames == left.block_len)
            s.energy.push_back((left.block_energy[b] + right.block_energy[b]) / n);
        s.peak_db.push_back(level_db(std::max(left.block_peak[b], right.block_peak[b])));
        s.rms_db.push_back(
            level_db(std::sqrt((left.block_squares[b] + right.block_squares[b]) / (2 * n))));
    }
    return s;
}

}  // namespace ostrel
