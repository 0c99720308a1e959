#pragma once
// Copies rectangles of the renderer's canvas onto the window surface in one
// draw: each rectangle is a quad whose fragments fetch the canvas's texel at
// their own pixel, so the surface gets the canvas's pixels exactly. The
// software renderer runs every blit as a draw of its own that wakes all its
// threads; a frame with many changed tiles paid that once per tile.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "window-bridge/gl_program.hpp"
#include "window-bridge/paint_callback.hpp"

namespace ostrel {

struct SurfaceCopy {
    GlName program = 0;
    std::int32_t u_canvas = -1, u_size = -1;
    GlName vao = 0, vbo = 0;
    std::vector<float> corners;  // the quads' vertices, kept to spare an allocation a frame
};

// Needs a current context; so does everything below.
Result<SurfaceCopy, std::string> surface_copy_new();

void surface_copy_free(SurfaceCopy& c);

// Copies `rects` (origin top left) of the width x height `canvas` texture
// into the framebuffer bound for drawing, at the same places. Leaves
// blending, the scissor test and dithering as it found them, its own
// program and vertex array bound, and no texture on unit 0.
void surface_copy_draw(SurfaceCopy& c, GlName canvas, std::uint32_t width, std::uint32_t height,
                       const std::vector<PixelRect>& rects);

}  // namespace ostrel
