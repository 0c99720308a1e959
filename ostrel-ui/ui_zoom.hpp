#pragma once
// The scale of the whole editor as the screen uses it. The frame update
// applies it to the GUI context and the top bar shows and steps it, so a
// stored value out of range reads the same in both places.
#include <algorithm>
#include <cmath>

namespace ostrel {

inline constexpr float kUiZoomMin = 0.7f, kUiZoomMax = 2.0f;

// The stored ui_zoom clamped to 0.7 .. 2.0; a value that is not positive or
// not finite (0, negative, NaN, infinity) gives 1.0, so it can be stepped
// back from what the screen shows.
inline float effective_ui_zoom(float stored) {
    if (!(stored > 0.0f) || !std::isfinite(stored)) return 1.0f;
    return std::clamp(stored, kUiZoomMin, kUiZoomMax);
}

}  // namespace ostrel
