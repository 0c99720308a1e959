#pragma once
// The frame onto the window surface, per frame: the editor at its default
// size, fed a -20 dBFS tone between frames, is painted by the window
// renderer into a real X11 window on a private Xvfb through Mesa's software
// renderer. Frames take turns: one painted as the renderer paints it (in
// part, in place, where the surface keeps its pixels), the next whole, as
// the reference. Each is timed from the renderer's call, its swap included,
// to the GPU's end (wall and the whole process's CPU, which counts the
// rasterizer's threads waking); the X server takes the frame in before the
// next one. Fails when no frame was painted in part: the surface keeps no
// pixels, and there is nothing to time.
#include <string>

#include "common/result.hpp"

namespace ostrel::bench {

struct PaintTime {
    double wall_ms = 0, cpu_ms = 0;  // medians
};

struct SurfacePaintTimes {
    int frames = 0;         // painted in part, of those timed
    double rectangles = 0;  // their median count a frame
    double share = 0;       // their median share of the window's pixels
    PaintTime in_part, whole;
};

Result<SurfacePaintTimes, std::string> surface_paint_times();

}  // namespace ostrel::bench
