#pragma once
// The copy onto the window surface, per frame: the editor at its default
// size, fed a -20 dBFS tone between frames, is painted by the window
// renderer into a real X11 window on a private Xvfb through Mesa's software
// renderer. After every frame that was copied onto the window in part, the
// same rectangles are copied again from the renderer's canvas: as the
// renderer does (one draw), and as the references, a blit per rectangle and
// one blit of their bounding box, in turns, each timed to the GPU's end
// (wall and the whole process's CPU, which counts the rasterizer's threads
// waking). Fails when no frame was copied in part: the surface keeps no
// pixels, and there is nothing to time.
#include <string>

#include "common/result.hpp"

namespace ostrel::bench {

struct CopyTime {
    double wall_ms = 0, cpu_ms = 0;  // medians
};

struct SurfaceCopyTimes {
    int frames = 0;         // copied in part, of those painted
    double rectangles = 0;  // their median count a frame
    double share = 0;       // their median share of the window's pixels
    CopyTime one_draw, blits, bounding_blit;
};

Result<SurfaceCopyTimes, std::string> surface_copy_times();

}  // namespace ostrel::bench
