#pragma once
// Where the toolkit's rectangles, given in points, land in the framebuffer.
#include <cstdint>

#include <imgui.h>

#include "window-bridge/paint_callback.hpp"

namespace ostrel {

// A bound that keeps the integers safe, far outside any framebuffer.
inline constexpr float kPixelLimit = 1 << 24;

// The pixel rectangle of [min, max) in points, origin top left, each edge
// rounded and held within +-limit; NaN lands on 0.
PixelRect to_pixels(ImVec2 min, ImVec2 max, const ImDrawData& dd, float ppp, float limit);

PixelRect intersect(PixelRect a, PixelRect b);

inline bool is_empty(PixelRect r) { return r.width <= 0 || r.height <= 0; }

// A command's clip rectangle, clamped to the w x h framebuffer.
PixelRect clip_pixels(const ImDrawCmd& cmd, const ImDrawData& dd, float ppp, std::uint32_t w,
                      std::uint32_t h);

// Where a paint callback may draw: its rectangle within `clip`, cut to its
// reach when it has one. The viewport stays the whole rectangle.
PixelRect paint_pixels(const PaintCallback& cb, PixelRect clip, const ImDrawData& dd, float ppp);

}  // namespace ostrel
