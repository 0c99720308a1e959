#pragma once
// BS.1770 gating over a whole file's blocks: integrated loudness and
// loudness range from every block, sorted exactly (no histograms).
#include <span>
#include <vector>

#include "ostrel-dsp/loudness.hpp"

namespace ostrel {

// The blocks are the meter's `GatingBlock`: `power` is the mean energy of the
// four 100 ms blocks, `loudness` its LUFS (negative infinity when not positive).

// LUFS after the absolute (-70) and relative (-10 LU) gates; negative
// infinity when no block passes.
double integrated_of(std::span<const GatingBlock> blocks);

// The values above -70 LUFS (strictly), in order.
std::vector<double> keep_above_absolute_gate(std::span<const double> short_term);

// LU between the 10th and 95th percentiles of the short-term values that pass
// the absolute and the relative (-20 LU) gates; 0 when fewer than two pass.
double loudness_range_of(std::span<const double> short_term);

}  // namespace ostrel
