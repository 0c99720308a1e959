#pragma once
// Where the waterfall's world lands on its plot: one point, and the part of
// the plot the whole surface (with its wall) can cover, so that the rest of
// the plot need not be repainted with it.
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/waterfall/waterfall_camera.hpp"

namespace ostrel {

// The screen point of world point `p` on `plot` under camera `mvp`; none
// when it is behind the camera.
std::optional<ImVec2> waterfall_on_plot(const Mat4& mvp, const Vec3& p,
                                        const ImRect& plot) noexcept;

// The bounds of the surface's box (every band and row, levels 0 … 1 at
// height `height_scale`, the wall's lift above them) on `plot`, widened by a
// little and within the plot; the whole plot when a corner is behind the
// camera.
ImRect waterfall_reach(const Mat4& mvp, float height_scale, const ImRect& plot) noexcept;

}  // namespace ostrel
