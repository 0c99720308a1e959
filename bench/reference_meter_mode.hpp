#pragma once
// What the benchmarks ask of libebur128 when it stands for Ostrel's live
// meter: every figure the meter shows, true peak included.
#include <ebur128.h>

namespace ostrel::bench {

inline constexpr int kReferenceMode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I |
                                      EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK |
                                      EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;

}  // namespace ostrel::bench
