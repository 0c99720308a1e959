#pragma once
// Window lengths in samples: max(1, round(seconds × rate)), halves away from
// zero. A negative or NaN product counts as 0; a huge one saturates.
#include <algorithm>
#include <cstddef>

#include "common/saturate.hpp"

namespace ostrel {

inline std::size_t window_length(double seconds, double sample_rate) noexcept {
    return std::max<std::size_t>(1, saturating_round<std::size_t>(seconds * sample_rate));
}

}  // namespace ostrel
