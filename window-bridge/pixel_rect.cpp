/*
 * Maps point rectangles to framebuffer pixels: the draw data's display origin is subtracted, the
 * result is scaled by pixels per point, and each edge is rounded and clamped. Clip rectangles are
 * then cut to the framebuffer, and paint rectangles to the clip and to the callback's reach.
 */
#include "window-bridge/pixel_rect.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

PixelRect to_pixels(ImVec2 min, ImVec2 max, const ImDrawData& dd, float ppp, float limit) {
    auto px = [&](float v, float origin) {
        // For example, v = 10.3 with origin 0 and ppp 2 gives round(20.6) = 21.
        const float p = std::round((v - origin) * ppp);
        return std::isnan(p) ? 0.0f : std::clamp(p, -limit, limit);
    };
    const float x0 = px(min.x, dd.DisplayPos.x), y0 = px(min.y, dd.DisplayPos.y);
    const float x1 = px(max.x, dd.DisplayPos.x), y1 = px(max.y, dd.DisplayPos.y);
    // Width and height come from the rounded edges and never go below zero, even when max lies
    // before min.
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(std::max(0.0f, x1 - x0)),
            static_cast<std::int32_t>(std::max(0.0f, y1 - y0))};
}

PixelRect intersect(PixelRect a, PixelRect b) {
    const std::int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int32_t x1 = std::min(a.x + a.width, b.x + b.width);
    const std::int32_t y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint rectangles give a width or height of zero, never a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect clip_pixels(const ImDrawCmd& cmd, const ImDrawData& dd, float ppp, std::uint32_t w,
                      std::uint32_t h) {
    const PixelRect r = to_pixels({cmd.ClipRect.x, cmd.ClipRect.y},
                                  {cmd.ClipRect.z, cmd.ClipRect.w}, dd, ppp, kPixelLimit);
    return intersect(r, {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
}

PixelRect paint_pixels(const PaintCallback& cb, PixelRect clip, const ImDrawData& dd, float ppp) {
    const PixelRect drawn = intersect(clip, to_pixels(cb.min, cb.max, dd, ppp, kPixelLimit));
    if (!cb.reach) return drawn;
    return intersect(drawn, to_pixels(cb.reach->first, cb.reach->second, dd, ppp, kPixelLimit));
}

}  // namespace ostrel
