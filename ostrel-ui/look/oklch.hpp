#pragma once
// OKLCH to sRGB for the fixed spectrogram colormap.
#include "ostrel-ui/look/color.hpp"

namespace ostrel {

// L and C in OKLab units, h in degrees; out-of-gamut channels clamp.
Color oklch_to_srgb(float L, float C, float h_degrees);

}  // namespace ostrel
