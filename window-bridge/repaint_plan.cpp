/*
 * Builds one frame's repaint plan as a list of steps over an index buffer of its own. It first
 * adds a Clear step for each rectangle to paint, which is the whole framebuffer when the damage is
 * full. It then walks every command of every draw list in order. Paint callbacks become one
 * scissored Paint step per rectangle they overlap, and other toolkit callbacks pass through once
 * each. Triangle commands are split into runs, and their indices are copied once for each
 * rectangle their clip meets, keeping only triangles whose spans reach that rectangle. `vbase` and
 * `triangle` track each command's place in the uploaded vertices and in `damage.triangles`.
 */
#include "window-bridge/repaint_plan.hpp"

#include "window-bridge/pixel_rect.hpp"
#include "window-bridge/textures.hpp"

namespace ostrel {
namespace {

// Fields other than the kind and scissor keep RepaintStep's defaults.
RepaintStep step(StepKind kind, PixelRect scissor = {}) {
    RepaintStep s;
    s.kind = kind;
    s.scissor = scissor;
    return s;
}

// The rectangle covering the whole framebuffer, at the origin and at the frame's pixel size.
PixelRect framebuffer(const FrameLook& look) {
    return {0, 0, static_cast<std::int32_t>(look.width), static_cast<std::int32_t>(look.height)};
}

// Where one command's triangles go in the plan.
struct CommandPlace {
    const ImDrawList& list;
    const ImDrawCmd& cmd;
    std::int32_t base_vertex;
    const TileSpan* spans;  // the command's triangles' spans; none in a full repaint
};

// The triangles of each run that reach into `area` (all of them when there
// are no spans), as steps scissored to `scissor`.
void add_triangles(RepaintPlan& plan, const CommandPlace& c, const std::vector<DrawRun>& runs,
                   PixelRect scissor, const TileSpan& area) {
    // `run.first` and `run.count` are offsets from the command's first index, and `i / 3` below is
    // the triangle's number within the command.
    const ImDrawIdx* idx = c.list.IdxBuffer.Data + c.cmd.IdxOffset;
    for (const DrawRun& run : runs) {
        // Each step points into `plan.indices`, not into the list's buffer, so this run's slice
        // starts at the buffer's current end.
        const auto first = static_cast<unsigned>(plan.indices.size());
        if (!c.spans) {
            plan.indices.insert(plan.indices.end(), idx + run.first, idx + run.first + run.count);
        } else {
            // Steps over whole triangles only: with `run.first` 6 and `run.count` 9, `i` takes 6,
            // 9 and 12 and tests spans 2, 3 and 4.
            for (unsigned i = run.first; i + 2 < run.first + run.count; i += 3) {
                if (!c.spans[i / 3].meets(area)) continue;
                plan.indices.insert(plan.indices.end(), idx + i, idx + i + 3);
            }
        }
        const auto count = static_cast<unsigned>(plan.indices.size()) - first;
        // A run with no triangle reaching the area adds no step, so no empty draw is issued.
        if (count == 0) continue;
        RepaintStep s = step(StepKind::Triangles, scissor);
        s.texture = texture_id_of(c.cmd.TextureId);
        s.fill = run.fill;
        s.first = first;
        s.count = count;
        s.base_vertex = c.base_vertex;
        plan.steps.push_back(s);
    }
}

}  // namespace

RepaintPlan repaint_plan(const ImDrawData& dd, const FrameLook& look, const FrameDamage& damage) {
    // `whole` lives for the whole call, so `rects` may refer to it.
    const float ppp = look.pixels_per_point;
    const std::vector<PixelRect> whole = {framebuffer(look)};
    const std::vector<PixelRect>& rects = damage.full ? whole : damage.rects;
    RepaintPlan plan;
    // Every Clear comes before any draw, so a damaged pixel is cleared once and then sees the
    // commands in list order.
    for (const PixelRect& r : rects) plan.steps.push_back(step(StepKind::Clear, r));
    std::vector<DrawRun> runs;
    std::int32_t vbase = 0;
    // Running count of triangles over all commands, used as the start of each command's entries in
    // `damage.triangles`.
    std::size_t triangle = 0;
    for (int l = 0; l < dd.CmdListsCount; ++l) {
        const ImDrawList& list = *dd.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const PixelRect clip = clip_pixels(cmd, dd, ppp, look.width, look.height);
            if (cmd.UserCallback == paint_callback_marker) {
                const auto index = paint_callback_index(cmd, look.callbacks);
                // A marker whose callback cannot be resolved is dropped without a step.
                if (!index) continue;
                const PaintCallback& cb = (*look.callbacks)[*index];
                RepaintStep s = step(StepKind::Paint);
                // The viewport is the callback's whole rectangle; only the scissor is cut to each
                // damaged rectangle.
                s.viewport = to_pixels(cb.min, cb.max, dd, ppp, kPixelLimit);
                s.callback = *index;
                const PixelRect drawn = paint_pixels(cb, clip, dd, ppp);
                for (const PixelRect& r : rects) {
                    s.scissor = intersect(drawn, r);
                    if (!is_empty(s.scissor)) plan.steps.push_back(s);
                }
                continue;
            }
            // Other callbacks are added once each, whatever the rectangles, so the toolkit's state
            // changes keep their order.
            if (cmd.UserCallback) {
                RepaintStep s = step(cmd.UserCallback == ImDrawCallback_ResetRenderState
                                         ? StepKind::ResetState
                                         : StepKind::UserCallback);
                s.list = &list;
                s.cmd = &cmd;
                plan.steps.push_back(s);
                continue;
            }
            const unsigned triangles = cmd.ElemCount / 3;
            const TileSpan* spans = damage.full ? nullptr : damage.triangles.data() + triangle;
            // The counter moves on before the skip checks below, so the spans of later commands
            // stay aligned even when this one is not drawn.
            triangle += triangles;
            if (is_empty(clip) || cmd.ElemCount == 0) continue;
            // A command whose texture has no version yet is skipped.
            if (!look.texture_version(texture_id_of(cmd.TextureId))) continue;
            const CommandPlace place{list, cmd, vbase + static_cast<std::int32_t>(cmd.VtxOffset),
                                     spans};
            // The runs are found only for a command that meets a rectangle.
            runs.clear();
            for (const PixelRect& r : rects) {
                const PixelRect scissor = intersect(clip, r);
                if (is_empty(scissor)) continue;
                // Runs are computed at most once per command, and only when some rectangle needs
                // them, then reused for the other rectangles.
                if (runs.empty()) draw_runs(list, cmd, look.white_texel, ppp, runs);
                add_triangles(plan, place, runs, scissor, tiles_of(r));
            }
        }
        // Each command's VtxOffset counts from its own list's first vertex, so the list's size is
        // added to reach the next list's vertices.
        vbase += list.VtxBuffer.Size;
    }
    return plan;
}

}  // namespace ostrel
