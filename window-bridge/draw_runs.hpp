#pragma once
// Splits the triangles of one draw command into runs that the renderer can
// fill more cheaply than by the general path, without changing a pixel:
// untextured triangles (those that only sample the font atlas's white texel)
// need no texture fetch, and large opaque ones need no blending, which also
// lets the software rasteriser drop what they fully cover. The runs keep the
// command's triangle order.
#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>

namespace ostrel {

// The texture and coordinate of an opaque white texel: a triangle whose
// three vertices sample it is coloured by its vertex colours alone.
struct WhiteTexel {
    std::uint64_t texture = 0;
    ImVec2 uv;
};

enum class RunFill {
    Opaque,    // untextured, opaque: drawn without blending
    Solid,     // untextured, blended
    Textured,  // the general path
};

struct DrawRun {
    RunFill fill = RunFill::Textured;
    unsigned first = 0;  // index offset into the command's indices
    unsigned count = 0;  // indices
    friend bool operator==(const DrawRun&, const DrawRun&) = default;
};

// Below this area (in pixels) a triangle goes with its neighbours' run: a
// run of its own would cost more than it saves.
inline constexpr float kOwnRunArea = 2048.0f;

// The runs of `cmd` in `list`, in order, appended to `out`. Without a white
// texel, or for another texture, the whole command is one textured run.
void draw_runs(const ImDrawList& list, const ImDrawCmd& cmd, const std::optional<WhiteTexel>& white,
               float pixels_per_point, std::vector<DrawRun>& out);

}  // namespace ostrel
