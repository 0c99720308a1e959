#pragma once
// The draws that paint a frame: the whole of it, or only its damaged
// rectangles, each with just the triangles that reach into it. Pixels come
// out the same either way: each damaged pixel sees the same triangles in the
// same order, and the rest keep what the last frame left.
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "window-bridge/draw_runs.hpp"
#include "window-bridge/frame_damage.hpp"
#include "window-bridge/paint_callback.hpp"

namespace ostrel {

enum class StepKind {
    Clear,         // the scissor rectangle to the clear colour
    Triangles,     // indices [first, first + count) of the plan's
    Paint,         // a paint callback
    ResetState,    // the GUI drawing state set anew
    UserCallback,  // a draw-list callback of the toolkit's
};

struct RepaintStep {
    StepKind kind = StepKind::Clear;
    PixelRect scissor;
    // Triangles:
    std::uint64_t texture = 0;
    RunFill fill = RunFill::Textured;
    unsigned first = 0, count = 0;
    std::int32_t base_vertex = 0;  // of the command's first vertex in the uploaded vertices
    // Paint: the callback's rectangle and its index in the frame's callbacks.
    PixelRect viewport;
    std::size_t callback = 0;
    // UserCallback:
    const ImDrawList* list = nullptr;
    const ImDrawCmd* cmd = nullptr;
};

struct RepaintPlan {
    std::vector<ImDrawIdx> indices;  // uploaded in place of the lists' own
    std::vector<RepaintStep> steps;
};

// The lists' vertices are uploaded one list after another.
RepaintPlan repaint_plan(const ImDrawData& dd, const FrameLook& look, const FrameDamage& damage);

}  // namespace ostrel
