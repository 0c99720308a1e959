/*
 * Picks the level one stretch of the frequency axis shows: a single bin, or the loudest of
 * several.
 */
#include "ostrel-ui/analysis/stretch_level.hpp"

#include <limits>

namespace ostrel {

float loudest_level(std::span<const float> levels, BinRange r) noexcept {
    // Starts at −∞; a NaN compares false, so it is never taken.
    float level = -std::numeric_limits<float>::infinity();
    for (std::size_t i = r.lo; i < r.hi; ++i)
        if (levels[i] > level) level = levels[i];
    return level;
}

float stretch_level(std::span<const float> levels, BinRange covered, std::size_t single) noexcept {
    return covered.hi - covered.lo > 1 ? loudest_level(levels, covered) : levels[single];
}

}  // namespace ostrel
