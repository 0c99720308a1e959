#pragma once
// Saturating float-to-integer conversion. A bare cast of NaN or of a value
// outside the target's range is undefined behaviour; every conversion that
// must saturate goes through here.
#include <cmath>
#include <concepts>
#include <limits>

namespace ostrel {

// NaN gives 0; values beyond the range give the nearest bound; the fraction
// is truncated toward zero.
template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F x) noexcept {
    if (std::isnan(x)) return 0;
    constexpr F kLo = static_cast<F>(std::numeric_limits<I>::min());
    // max() may not be representable; compare against 2^digits instead.
    constexpr F kHiExcl = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * F(2);
    if (x <= kLo) return std::numeric_limits<I>::min();
    if (x >= kHiExcl) return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

// Rounds half away from zero, then saturates.
template <std::integral I, std::floating_point F>
constexpr I saturating_round(F x) noexcept {
    return saturating_cast<I>(std::round(x));
}

}  // namespace ostrel
