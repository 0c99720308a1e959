/*
 * Maps waterfall world points onto a plot rectangle through a column-major camera matrix. It also
 * bounds the screen area the waterfall's box can cover by projecting the box's eight corners, so a
 * caller can limit repainting to that area.
 */
#include "ostrel-ui/waterfall/waterfall_reach.hpp"

#include <algorithm>

namespace ostrel {
namespace {

constexpr float kHalfExtent = kWaterfallExtent / 2;
constexpr float kWallLift = 0.015f;  // the wall's top above the level
// Covers the lines' width and the rasteriser's rounding.
constexpr float kMarginPoints = 3.0f;

}  // namespace

std::optional<ImVec2> waterfall_on_plot(const Mat4& mvp, const Vec3& p,
                                        const ImRect& plot) noexcept {
    const float v[4] = {p[0], p[1], p[2], 1.0f};
    float clip[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) clip[row] += mvp[col * 4 + row] * v[col];
    }
    const float w = clip[3];
    // A w of zero, below zero or NaN means the point is at or behind the camera, where dividing by
    // w would flip or blow up the position.
    if (!(w > 0)) return std::nullopt;
    const ImVec2 centre = plot.GetCenter();
    return ImVec2(centre.x + clip[0] / w * plot.GetWidth() / 2,
                  centre.y - clip[1] / w * plot.GetHeight() / 2);
}

ImRect waterfall_reach(const Mat4& mvp, float height_scale, const ImRect& plot) noexcept {
    ImRect reach(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const float x : {-kHalfExtent, kHalfExtent}) {
        for (const float y : {0.0f, height_scale + kWallLift}) {
            for (const float z : {-kHalfExtent, kHalfExtent}) {
                const auto at = waterfall_on_plot(mvp, {x, y, z}, plot);
                // If one corner is at or behind the camera, or lands at infinity, the box has no
                // screen bounds, so the whole plot is returned.
                if (!at || !std::isfinite(at->x) || !std::isfinite(at->y)) return plot;
                reach.Add(*at);
            }
        }
    }
    reach.Expand(kMarginPoints);
    reach.ClipWithFull(plot);
    return reach;
}

}  // namespace ostrel
