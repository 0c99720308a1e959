#include "ostrel-media/block_series.hpp"

#include <algorithm>
#include <cmath>

#include "ostrel-dsp/window_length.hpp"
#include "ostrel-media/levels.hpp"

namespace ostrel {

BlockAccumulator block_accumulator_new(double sample_rate) {
    BlockAccumulator acc;
    acc.block_len = window_length(0.1, sample_rate);
    acc.k_left = acc.k_right = k_weighting_design(sample_rate);
    acc.tp_left = acc.tp_right = true_peak_new();
    return acc;
}

void block_close(BlockAccumulator& acc) {
    const auto n = static_cast<double>(acc.count);
    acc.series.energy.push_back(acc.energy_sum / n);
    acc.series.peak_db.push_back(level_db(acc.peak));
    acc.series.rms_db.push_back(level_db(std::sqrt(acc.squares / (2 * n))));
    acc.energy_sum = 0;
    acc.peak = 0;
    acc.squares = 0;
    acc.count = 0;
}

void block_accumulator_finish(BlockAccumulator& acc) {
    double tail_l = 0, tail_r = 0;
    for (std::size_t i = 1; i < k_true_peak_taps; ++i) {
        tail_l = std::max(tail_l, true_peak_process(acc.tp_left, 0.0));
        tail_r = std::max(tail_r, true_peak_process(acc.tp_right, 0.0));
    }
    acc.true_peak_left = std::max(acc.true_peak_left, tail_l);
    acc.true_peak_right = std::max(acc.true_peak_right, tail_r);
    const double tail = std::max(tail_l, tail_r);
    if (acc.count > 0) {
        acc.peak = std::max(acc.peak, tail);
        block_close(acc);
    } else if (!acc.series.peak_db.empty() && tail > 0) {
        acc.series.peak_db.back() = std::max(acc.series.peak_db.back(), level_db(tail));
    }
}

}  // namespace ostrel
