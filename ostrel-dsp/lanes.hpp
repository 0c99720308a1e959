#pragma once
// Small vectors of doubles for the per-sample loops: each lane does the
// scalar arithmetic of one channel or reading, so the results are those of
// the scalar code, lane for lane. Two lanes are every path's native width;
// four serve where AVX2 doubles the work per instruction, inside functions
// only (passing them by value would depend on the instruction set).
#include <cstdint>

namespace ostrel {

using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));

// fabs of each lane: the sign bits cleared.
inline Lanes2 lanes_abs(Lanes2 x) noexcept {
    using Bits = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
    return reinterpret_cast<Lanes2>(reinterpret_cast<Bits>(x) & INT64_MAX);
}

}  // namespace ostrel
