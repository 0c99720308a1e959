#pragma once
// The level that one stretch of the frequency axis shows (a band, a pixel
// column, a spectrogram row). Where the stretch is narrower than a bin it
// reads a single bin; where it spans several, it reads the loudest of them,
// so that a tone between two sampled bins still shows at its level.
#include <cstddef>
#include <span>

#include "ostrel-ui/analysis/frequency_scale.hpp"

namespace ostrel {

// The largest of levels[r.lo ..< r.hi]; NaN is passed over, −∞ when none.
float loudest_level(std::span<const float> levels, BinRange r) noexcept;

// levels[single] when `covered` holds one bin, else the loudest of `covered`.
float stretch_level(std::span<const float> levels, BinRange covered, std::size_t single) noexcept;

}  // namespace ostrel
