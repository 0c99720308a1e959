#include "ostrel-ui/look/logo.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ostrel-ui/look/font_data.hpp"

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

void level_bars(Alpha& a) {
    constexpr float kHeights[] = {0.42f, 0.70f, 1.0f, 0.58f, 0.30f};
    constexpr float kRadius = 3.5f, kPitch = 11.0f, kBottom = 56.0f, kTop = 10.0f;
    for (int i = 0; i < 5; ++i) {
        const float cx = 8.0f + kPitch * i;
        capsule(a, cx, kBottom - (kBottom - kTop) * kHeights[i], kBottom, kRadius);
    }
}

// Capitals as tall as the bars, tracked out to fill the width.
void wordmark(Alpha& a, std::string_view text, float left) {
    stbtt_fontinfo font;
    const unsigned char* data = embedded::kSgBold.data();
    if (!stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0))) return;
    constexpr float kBaseline = 56.0f, kCapTop = 10.0f;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1);
    const float scale = (kBaseline - kCapTop) / static_cast<float>(y1);
    auto advance = [&](std::size_t i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font, text[i], &adv, &lsb);
        float w = adv * scale;
        if (i + 1 < text.size())
            w += stbtt_GetCodepointKernAdvance(&font, text[i], text[i + 1]) * scale;
        return w;
    };
    float natural = 0;
    for (std::size_t i = 0; i < text.size(); ++i) natural += advance(i);
    const float room = kLogoWidth - left - 2.0f;
    const float tracking = std::clamp((room - natural) / float(text.size() - 1), 0.0f, 14.0f);
    float x = left;
    std::vector<unsigned char> glyph;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const float sx = x - std::floor(x);
        stbtt_GetCodepointBitmapBoxSubpixel(&font, text[i], scale, scale, sx, 0, &x0, &y0, &x1,
                                            &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            glyph.assign(std::size_t(gw) * gh, 0);
            stbtt_MakeCodepointBitmapSubpixel(&font, glyph.data(), gw, gh, gw, scale, scale, sx, 0,
                                              text[i]);
            const int ox = int(std::floor(x)) + x0, oy = int(kBaseline) + y0;
            for (int gy = 0; gy < gh; ++gy) {
                for (int gx = 0; gx < gw; ++gx) {
                    cover(a, ox + gx, oy + gy, glyph[std::size_t(gy) * gw + gx] / 255.0f);
                }
            }
        }
        x += advance(i) + tracking;
    }
}

}  // namespace

ColorImage logo_image() {
    Alpha a(std::size_t(kLogoWidth) * kLogoHeight, 0.0f);
    level_bars(a);
    wordmark(a, "OSTREL", 70.0f);
    ColorImage img{kLogoWidth, kLogoHeight, std::vector<std::uint8_t>(a.size() * 4, 255)};
    for (std::size_t i = 0; i < a.size(); ++i) {
        img.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a[i] * 255.0f));
    }
    return img;
}

}  // namespace ostrel
