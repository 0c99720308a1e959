#include "ostrel-ui/look/logo.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel {
namespace {

using Alpha = std::vector<float>;  // coverage 0..1, kLogoWidth x kLogoHeight

void cover(Alpha& a, int x, int y, float c) {
    if (x < 0 || y < 0 || x >= int(kLogoWidth) || y >= int(kLogoHeight)) return;
    float& v = a[std::size_t(y) * kLogoWidth + x];
    v = std::max(v, std::clamp(c, 0.0f, 1.0f));
}

// A vertical capsule from y0 to y1 (centres of its end caps) of radius rad,
// anti-aliased by its distance field.
void capsule(Alpha& a, float cx, float y0, float y1, float rad) {
    for (int y = 0; y < int(kLogoHeight); ++y) {
        for (int x = int(cx - rad - 2); x <= int(cx + rad + 2); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float qy = std::clamp(py, y0, y1);
            const float d = std::hypot(px - cx, py - qy) - rad;
            cover(a, x, y, 0.5f - d);
        }
    }
}

// Half-heights as a share of the tallest: a burst that swells, peaks and
// decays with a second, smaller swell.
constexpr float kBars[] = {0.16f, 0.30f, 0.52f, 0.78f, 1.00f, 0.86f, 0.64f, 0.80f,
                           0.58f, 0.42f, 0.54f, 0.70f, 0.48f, 0.34f, 0.44f, 0.28f,
                           0.36f, 0.22f, 0.27f, 0.16f, 0.20f, 0.12f, 0.09f};

void waveform(Alpha& a) {
    constexpr float kRadius = 4.0f, kMiddle = kLogoHeight / 2.0f;
    constexpr float kReach = kMiddle - kRadius - 1.0f;  // the tallest bar's half-length
    constexpr int n = static_cast<int>(std::size(kBars));
    const float pitch = (kLogoWidth - 2 * (kRadius + 1.0f)) / float(n - 1);
    for (int i = 0; i < n; ++i) {
        const float cx = kRadius + 1.0f + pitch * float(i);
        const float half = kReach * kBars[i];
        capsule(a, cx, kMiddle - half, kMiddle + half, kRadius);
    }
}

}  // namespace

ColorImage logo_image() {
    Alpha a(std::size_t(kLogoWidth) * kLogoHeight, 0.0f);
    waveform(a);
    ColorImage img{kLogoWidth, kLogoHeight, std::vector<std::uint8_t>(a.size() * 4, 255)};
    for (std::size_t i = 0; i < a.size(); ++i) {
        img.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a[i] * 255.0f));
    }
    return img;
}

}  // namespace ostrel
