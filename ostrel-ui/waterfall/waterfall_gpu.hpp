#pragma once
// The 3-D waterfall drawn on the GPU inside the panel's plot rect.
//
// Each frame the panel shows the surface:
//   if (!waterfall_has_surface(state)) return;        // nothing to draw
//   WaterfallFrame f = waterfall_frame(state, settings, plot.rect.GetSize(), theme);
//   paint_callback(plot.painter, waterfall_callback_new(plot.rect, std::move(f.callback)));
//   ... the frequency label from f.mvp and f.band (when f.band >= 0) ...
// waterfall_frame moves the pending rows and the clear request out of the
// state. The renderer then runs the callback: prepare uploads (creating the
// GPU objects on the first frame that offers a colour target format, never
// again), paint draws inside the callback's viewport.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "common/result.hpp"
#include "ostrel-core/waterfall_settings.hpp"
#include "ostrel-ui/analysis/fixed_ring.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/waterfall/waterfall_camera.hpp"
#include "ostrel-ui/waterfall/waterfall_shaders.hpp"
#include "window-bridge/paint_callback.hpp"

namespace ostrel {

struct Theme;

// One frame's work for the GPU; lives for that frame.
struct WaterfallCallback {
    FixedRing<WaterfallRow, kPendingRowsMax> pending_rows;  // oldest first
    std::vector<std::uint32_t> row_order;  // grid rows, farthest first; the instance count
    WaterfallUniforms uniforms;
    std::uint32_t wall_segments = 0;  // 0: no wall
    bool clear_history = false;       // zero the whole history before the rows land
    bool line_only = false;
};

// Whether the panel has a surface (or a clear request) to hand over: more
// than one filled row, pending rows, or a clear request.
bool waterfall_has_surface(const ModulesState& state);

struct WaterfallFrame {
    WaterfallCallback callback;
    Mat4 mvp{};              // the frame's camera, for the label's projection
    std::int32_t band = -1;  // highlighted band, -1 with the wall off
};

// The frame's camera, strips, order, band and uniforms over a plot rect of
// `rect_size` points, from the stored settings (clamped here, not changed).
// Empties state.pending_rows and clears state.waterfall_clear into the
// callback.
WaterfallFrame waterfall_frame(ModulesState& state, const WaterfallSettings& settings,
                               ImVec2 rect_size, const Theme& theme);

// The paint callback over `rect` (points) that carries the record; it
// reaches only where the surface's box lands on the rectangle.
PaintCallback waterfall_callback_new(ImRect rect, WaterfallCallback callback);

// GL object names without the GL headers.
using GlObject = std::uint32_t;

// What the first prepare creates and the paint-callback resources keep; the
// GL objects are deleted with it (a context must then be current).
struct WaterfallResources {
    std::array<GlObject, 3> programs{};  // by WaterfallProgram
    GlObject uniform_buffer = 0;         // "ostrel-waterfall-uniforms", 224 bytes
    GlObject order_buffer = 0;           // "ostrel-waterfall-order", 48 u32 as 12 uvec4
    GlObject history_texture = 0;        // "ostrel-waterfall-history", R32F 64 x 48
    GlObject vertex_array = 0;           // empty: all geometry comes from the indices
    MultisampleState multisample;

    WaterfallResources() = default;
    WaterfallResources(WaterfallResources&& other) noexcept;
    WaterfallResources& operator=(WaterfallResources&&) = delete;
    WaterfallResources(const WaterfallResources&) = delete;
    ~WaterfallResources();
};

// One of the three programs, linked with its uniform blocks and sampler
// bound where waterfall_bind puts them; `captured` names vertex outputs to
// record by transform feedback (interleaved), none for drawing.
Result<GlObject, std::string> waterfall_program_new(WaterfallProgram program,
                                                    std::span<const char* const> captured = {});

// Binds the buffers, the history texture and the vertex array where the
// programs read them. With a program of the caller's own built from the
// same sources (tests capture vertex outputs this way).
void waterfall_bind(const WaterfallResources& resources);

// The steps the renderer runs, public for tests and the benchmark. Prepare
// returns the bytes it sent to the GPU (0 when the resources could not be
// made: no colour target format yet, or a shader that did not build).
std::uint64_t waterfall_prepare(const WaterfallCallback& callback, ResourceStore& resources);
void waterfall_paint(const WaterfallCallback& callback, const ResourceStore& resources);

}  // namespace ostrel
