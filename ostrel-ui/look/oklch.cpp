/*
 * Converts an OKLCH colour to an opaque 8-bit sRGB Color. The hue angle turns chroma into OKLab a
 * and b, and a matrix gives the cube roots of the LMS responses. Cubing them and applying a second
 * matrix gives linear sRGB. Each channel is then clamped to 0..1 and gamma-encoded.
 */
#include "ostrel-ui/look/oklch.hpp"

#include <algorithm>
#include <cmath>

#include "common/saturate.hpp"

namespace ostrel {
namespace {

std::uint8_t encode_srgb(float linear) {
    const float v = std::clamp(linear, 0.0f, 1.0f);
    // The sRGB transfer curve: linear with slope 12.92 up to 0.0031308, then a 1/2.4 power curve
    // with offset.
    const float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::clamp(saturating_round<int>(e * 255.0f), 0, 255));
}

}  // namespace

Color oklch_to_srgb(float L, float C, float h_degrees) {
    // Degrees to radians, that is, pi / 180.
    const float angle = h_degrees * 0.017453292f;
    const float a = C * std::cos(angle);
    const float b = C * std::sin(angle);

    const float l_ = L + 0.3963377774f * a + 0.2158037573f * b;
    const float m_ = L - 0.1055613458f * a - 0.0638541728f * b;
    const float s_ = L - 0.0894841775f * a - 1.2914855480f * b;
    // Cubing undoes the cube root that the OKLab model applies to cone responses.
    const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;

    const float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
    const float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
    const float bl = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
    // Out-of-gamut linear values, below 0 or above 1, are clamped inside encode_srgb rather than
    // mapped into the gamut.
    return color_opaque(encode_srgb(r), encode_srgb(g), encode_srgb(bl));
}

}  // namespace ostrel
