#pragma once
// Paints the GUI toolkit's frame output through OpenGL ES 3 on EGL: into an
// X11 window, or into an offscreen framebuffer when there is no window
// (tests and benchmarks, on a surfaceless display). Only the tiles whose
// drawing changed are painted. Where EGL keeps a window surface's pixels
// across swaps, the frame is painted in place on the surface, and whole
// after anything that may have cost the surface its pixels (a new surface,
// a new size and the frame after it, an Expose, the window shown again);
// elsewhere it is painted into a colour target of the renderer's own, which
// keeps its pixels from one frame to the next, and copied onto the window
// whole.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <imgui.h>

#include "common/result.hpp"
#include "window-bridge/draw_runs.hpp"
#include "window-bridge/frame_damage.hpp"
#include "window-bridge/gl_program.hpp"
#include "window-bridge/paint_callback.hpp"
#include "window-bridge/textures.hpp"

namespace ostrel {

struct X11Handles {
    void* display = nullptr;  // Display*
    unsigned long window = 0;
    int screen = 0;
};
struct Offscreen {};
using RenderTarget = std::variant<X11Handles, Offscreen>;

enum class PresentMode { AutoVsync, AutoNoVsync };

struct WindowGraphicsOptions {
    PresentMode present_mode = PresentMode::AutoVsync;
    bool depth_stencil = false;      // a depth/stencil buffer with the colour target
    std::uint32_t sample_count = 0;  // below 2: single-sampled
    bool dithering = true;           // noise below one step of 8 bits against banding
    // Paint only the tiles whose drawing changed into the renderer's own
    // target, which keeps its pixels; the frames come out the same.
    bool partial_repaint = true;
};

// What one GUI pass hands to the renderer.
struct FrameOutput {
    ImDrawData* draw_data = nullptr;  // owned by the toolkit context, valid until its next pass
    TexturesDelta textures;
    std::vector<PaintCallback> paint_callbacks;
    // The font atlas's white texel, which untextured shapes sample; none
    // draws every triangle through the general path.
    std::optional<WhiteTexel> white_texel;
};

using DrawElementsBaseVertexFn = void (*)(std::uint32_t, std::int32_t, std::uint32_t, const void*,
                                          std::int32_t);

struct MsaaTarget {
    GlName framebuffer = 0, color = 0, depth = 0;
    std::uint32_t width = 0, height = 0;
};

struct GuiProgram {
    GlName name = 0;
    std::int32_t u_proj = -1, u_tex = -1, u_dither = -1;
};

struct GpuTexture {
    GlName name = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t version = 0;  // changes with every upload into it
};

struct WindowRenderer {
    WindowGraphicsOptions options;
    RenderTarget target;
    void* display = nullptr;  // EGLDisplay
    void* config = nullptr;   // EGLConfig
    void* context = nullptr;  // EGLContext
    void* surface = nullptr;  // EGLSurface
    bool surface_lost = false;
    // The largest width and height the GL can paint (renderbuffer and
    // viewport limits): larger frames are cut to it, and a window surface
    // past it is not painted at all.
    std::uint32_t max_size = 0;
    std::uint32_t sample_count = 0;
    std::pair<std::uint32_t, std::uint32_t> configured_size{0, 0};
    std::optional<MsaaTarget> msaa_target;
    // The single-sampled colour target that holds the frame: the result
    // offscreen; for a window, what is copied onto its surface (none when
    // the surface keeps its pixels, or the window is painted whole every
    // frame).
    MsaaTarget canvas;

    // The general program, and one without the texture fetch for
    // untextured triangles.
    GuiProgram textured, solid;
    GlName vao = 0, vbo = 0, ibo = 0;
    DrawElementsBaseVertexFn draw_base_vertex = nullptr;
    ObjectLabelFn object_label = nullptr;  // none without KHR_debug: textures stay unnamed
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::uint64_t texture_changes = 0;
    DamageState damage;
    ResourceStore resources;
    // The size of the last frame painted on the surface; none on a new one.
    std::pair<std::uint32_t, std::uint32_t> painted_size{0, 0};
    // The last frame may not have reached all of the window, so the next
    // tick should paint again (window surfaces only): the driver sizes the surface's buffer when it
    // first draws after a swap, or when the surface is made, so the first
    // frame on a surface or at a new size may land in a buffer of the size
    // before. The frame after it is drawn after a swap, at the true size.
    bool paint_again = false;
    // The window surface keeps its pixels across swaps (EGL_BUFFER_PRESERVED
    // took), so the frame is painted in place and its unchanged tiles left.
    bool preserved = false;
    // The next frame is painted onto the window whole: its surface may hold
    // none of the last one.
    bool paint_whole = true;
    std::uint64_t frames_painted = 0;
    std::uint64_t frames_painted_in_part = 0;  // of those, the ones that left tiles as they were
    std::vector<PixelRect> painted_in_part;    // of the last frame, when it was one of those

    WindowRenderer() = default;
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;
    ~WindowRenderer();
};

Result<std::unique_ptr<WindowRenderer>, std::string> window_renderer_new(
    RenderTarget target, const WindowGraphicsOptions& options);

// Paints one frame of width x height physical pixels. Texture frees of the
// output are applied whether or not the frame could be painted.
void window_renderer_render(WindowRenderer& r, std::array<float, 4> clear_linear,
                            std::uint32_t width, std::uint32_t height, float pixels_per_point,
                            FrameOutput output);

// For a pass that is not painted: its paint callbacks' prepare steps, which
// may carry data (uploads) that must not be lost with the pass.
void window_renderer_prepare_unpainted(WindowRenderer& r, std::uint32_t width, std::uint32_t height,
                                       float pixels_per_point,
                                       const std::vector<PaintCallback>& callbacks);

// Texture updates outside a painted frame, applied in order.
void window_renderer_upload(WindowRenderer& r, const std::vector<TextureSet>& sets);

// The window's pixels are gone (an Expose, the window shown again): the next
// painted frame is painted onto it whole.
void window_renderer_pixels_lost(WindowRenderer& r);

// The largest window size the renderer can paint, in physical pixels.
std::uint32_t window_renderer_max_size(const WindowRenderer& r);

void window_renderer_configure_surface(WindowRenderer& r, std::uint32_t width,
                                       std::uint32_t height);

// The last painted offscreen frame as straight RGBA, top row first.
std::vector<std::uint8_t> window_renderer_read_pixels(WindowRenderer& r);

}  // namespace ostrel
