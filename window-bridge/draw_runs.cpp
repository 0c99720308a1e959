#include "window-bridge/draw_runs.hpp"

#include <cmath>

#include "window-bridge/textures.hpp"

namespace ostrel {
namespace {

// The fills a triangle may take, as a bit set of RunFill.
using FillSet = unsigned;
constexpr FillSet bit(RunFill f) { return 1u << static_cast<unsigned>(f); }
constexpr FillSet kAnyFill = bit(RunFill::Opaque) | bit(RunFill::Solid) | bit(RunFill::Textured);
constexpr FillSet kBlended = bit(RunFill::Solid) | bit(RunFill::Textured);

// The cheapest fill of a set: the enumerators are ordered by cost.
RunFill cheapest(FillSet s) {
    for (RunFill f : {RunFill::Opaque, RunFill::Solid}) {
        if (s & bit(f)) return f;
    }
    return RunFill::Textured;
}

// An opaque untextured triangle fills the same with or without blending and
// texture; a translucent one needs blending. A large one insists on its
// cheapest fill, so it starts a run of its own where it must.
FillSet fills_of(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, ImVec2 white,
                 float ppp) {
    for (const ImDrawVert* v : {&a, &b, &c}) {
        if (v->uv.x != white.x || v->uv.y != white.y) return bit(RunFill::Textured);
    }
    const bool opaque = (a.col >> IM_COL32_A_SHIFT & 0xff) == 0xff &&
                        (b.col >> IM_COL32_A_SHIFT & 0xff) == 0xff &&
                        (c.col >> IM_COL32_A_SHIFT & 0xff) == 0xff;
    const float area = std::abs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) -
                                (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y)) *
                       0.5f * ppp * ppp;
    const bool large = area >= kOwnRunArea;
    if (opaque) return large ? bit(RunFill::Opaque) : kAnyFill;
    return large ? bit(RunFill::Solid) : kBlended;
}

}  // namespace

void draw_runs(const ImDrawList& list, const ImDrawCmd& cmd, const std::optional<WhiteTexel>& white,
               float pixels_per_point, std::vector<DrawRun>& out) {
    const unsigned triangles = cmd.ElemCount / 3;
    if (!white || texture_id_of(cmd.TextureId) != white->texture || triangles == 0 ||
        cmd.IdxOffset + std::size_t(cmd.ElemCount) > std::size_t(list.IdxBuffer.Size)) {
        out.push_back({RunFill::Textured, 0, cmd.ElemCount});
        return;
    }
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
    const std::size_t vertices = std::size_t(list.VtxBuffer.Size) - cmd.VtxOffset;
    // Greedy: a run goes on while some fill suits all its triangles.
    FillSet run = kAnyFill;
    unsigned start = 0;
    for (unsigned t = 0; t < triangles; ++t) {
        const ImDrawIdx i0 = idx[3 * t], i1 = idx[3 * t + 1], i2 = idx[3 * t + 2];
        const FillSet f = i0 < vertices && i1 < vertices && i2 < vertices
                              ? fills_of(vtx[i0], vtx[i1], vtx[i2], white->uv, pixels_per_point)
                              : bit(RunFill::Textured);
        if ((run & f) == 0) {
            out.push_back({cheapest(run), 3 * start, 3 * (t - start)});
            start = t;
            run = kAnyFill;
        }
        run &= f;
    }
    out.push_back({cheapest(run), 3 * start, cmd.ElemCount - 3 * start});
}

}  // namespace ostrel
