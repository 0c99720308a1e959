#pragma once
// Where samples enter the program (the audio callback's block, the
// decoder's output), a sample that is not a number (NaN or ±∞) is read as
// silence and counted, so that no filter, sum or peak ever sees one: each of
// them feeds back on itself and would stay broken for good.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

// `x`, or 0 when it is not finite.
inline float input_sample(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }

// The same, and `replaced` counts the zeros given.
inline float input_sample(float x, std::uint64_t& replaced) noexcept {
    if (std::isfinite(x)) return x;
    ++replaced;
    return 0.0f;
}

// Replaces every non-finite sample by 0 in place; returns how many.
inline std::uint64_t silence_non_finite(std::span<float> samples) noexcept {
    std::uint64_t replaced = 0;
    for (float& x : samples) x = input_sample(x, replaced);
    return replaced;
}

}  // namespace ostrel
