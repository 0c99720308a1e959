/*
 * Paints the GUI toolkit's draw lists with OpenGL ES 3 through one EGL display, context and
 * optional window surface. window_renderer_new builds the display, config, context, surface, two
 * GUI programs and the vertex layout. Each window_renderer_render call makes the context current,
 * uploads textures, runs paint callbacks' prepare steps, resizes targets on a new size, recreates
 * a lost surface, then calls paint_frame. paint_frame draws into a chosen framebuffer, redrawing
 * only the tiles picked by frame_damage and repaint_plan, and blits to the final framebuffer when
 * they differ. Damage state, painted size, the paint_whole and paint_again flags and texture
 * versions live on the renderer between frames.
 */
#include "window-bridge/renderer.hpp"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "window-bridge/pixel_rect.hpp"
#include "window-bridge/repaint_plan.hpp"

namespace ostrel {
namespace {

// Attribute locations 0, 1 and 2 match the pointers set in init_vertex_layout; u_proj maps toolkit
// points to clip space.
constexpr const char* kVertexShader = R"(#version 300 es
uniform mat4 u_proj;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
out vec2 v_uv;
out vec4 v_col;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// Colours stay in the toolkit's gamma space: the framebuffer is not sRGB.
// The solid variant leaves out the texture fetch, for triangles whose
// texel is white.
constexpr const char* kFragmentHead = R"(#version 300 es
precision highp float;
uniform bool u_dither;
in vec2 v_uv;
in vec4 v_col;
out vec4 o_color;
)";
// gui_program_new joins kFragmentHead, one of these two colour() definitions and kFragmentMain
// into one fragment source.
constexpr const char* kTexturedColour = R"(
uniform sampler2D u_tex;
vec4 colour() { return v_col * texture(u_tex, v_uv); }
)";
// Has no u_tex, so its program's u_tex location comes back -1 and set_program_uniforms skips it.
constexpr const char* kSolidColour = R"(
vec4 colour() { return v_col; }
)";
// With dithering on, n is a value in [0,1) taken from the fragment's position, so the added offset
// stays within half of one 8-bit step either way.
constexpr const char* kFragmentMain = R"(
void main() {
    vec4 c = colour();
    if (u_dither) {
        float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
        c.rgb += (n - 0.5) / 255.0;
    }
    o_color = c;
}
)";

// eglGetError reports the last EGL call on this thread, so this must run straight after the
// failing call, before any other EGL call; snprintf cuts the text to the 96-byte buffer.
std::string egl_error_text(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return buf;
}

// Tries the core name first, then the OES and EXT extension names; nullptr makes
// window_renderer_new fail, since every Triangles step draws through this pointer.
DrawElementsBaseVertexFn find_base_vertex() {
    for (const char* name : {"glDrawElementsBaseVertex", "glDrawElementsBaseVertexOES",
                             "glDrawElementsBaseVertexEXT"}) {
        if (auto f = eglGetProcAddress(name)) return reinterpret_cast<DrawElementsBaseVertexFn>(f);
    }
    return nullptr;
}

// An X11 target opens the X11 platform display on its screen; the Offscreen target gets Mesa's
// surfaceless platform, which needs no window system.
EGLDisplay open_display(const RenderTarget& target) {
    if (const auto* x = std::get_if<X11Handles>(&target)) {
        const EGLAttrib attrs[] = {EGL_PLATFORM_X11_SCREEN_KHR, x->screen, EGL_NONE};
        return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x->display, attrs);
    }
    return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Offscreen returns EGL_NO_SURFACE as a success, not an error, and leaves preserved untouched. For
// a window, preserved becomes true only when partial repaint is on and the surface both accepts
// EGL_BUFFER_PRESERVED and reports it back; any failing step leaves it false, so the window is
// painted through the canvas instead.
Result<EGLSurface, std::string> make_surface(WindowRenderer& r) {
    const auto* x = std::get_if<X11Handles>(&r.target);
    if (!x) return EGL_NO_SURFACE;
    EGLNativeWindowType native = x->window;
    const EGLSurface s = eglCreateWindowSurface(r.display, r.config, native, nullptr);
    if (s == EGL_NO_SURFACE) return Err{egl_error_text("eglCreateWindowSurface")};
    // Starts as destroyed so a failed query cannot read as preserved.
    EGLint behaviour = EGL_BUFFER_DESTROYED;
    r.preserved = r.options.partial_repaint &&
                  eglSurfaceAttrib(r.display, s, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                  eglQuerySurface(r.display, s, EGL_SWAP_BEHAVIOR, &behaviour) &&
                  behaviour == EGL_BUFFER_PRESERVED;
    return s;
}

// Deletes only names that were made, then zeroes t, size included, so a later make_target or a
// second call sees an empty target.
void delete_target(MsaaTarget& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

// Builds a framebuffer with a multisampled RGBA8 colour renderbuffer and, if asked, a
// depth-stencil one with the same sample count; samples 0 gives single-sampled storage, which is
// how the canvas is made. The new framebuffer is left bound.
MsaaTarget make_target(std::uint32_t w, std::uint32_t h, std::uint32_t samples, bool depth) {
    MsaaTarget t{0, 0, 0, w, h};
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_RGBA8,
                                     static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples),
                                         GL_DEPTH24_STENCIL8, static_cast<GLsizei>(w),
                                         static_cast<GLsizei>(h));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depth);
    }
    return t;
}

// The framebuffer the frame ends up in (before presentation).
GLuint final_framebuffer(const WindowRenderer& r) {
    // Offscreen the canvas holds the result for read_pixels; for a window it is framebuffer 0, the
    // surface.
    return std::holds_alternative<Offscreen>(r.target) ? r.canvas.framebuffer : 0;
}

// The framebuffer the frame's draws go into: a window surface that keeps
// its pixels across swaps is painted in place; else a target of the
// renderer's own, copied onto the window whole.
GLuint paint_framebuffer(const WindowRenderer& r) {
    // A multisampled target comes first, so with sample_count 2 or more the frame is always drawn
    // there and resolved afterwards.
    if (r.msaa_target) return r.msaa_target->framebuffer;
    if (std::holds_alternative<X11Handles>(r.target) && r.preserved) return 0;
    return r.canvas.framebuffer;
}

// Whether the target painted into may hold the last frame's pixels: a
// target of the renderer's own does, and a window surface that keeps its
// pixels across swaps does unless they may have been lost (see
// paint_whole).
bool keeps_pixels(const WindowRenderer& r) {
    // Needs both the option and a framebuffer that kept the last frame: a non-zero one is the
    // renderer's own, while 0, the window, counts only when preserved.
    return r.options.partial_repaint && (paint_framebuffer(r) != 0 || r.preserved);
}

// A window surface larger than the GL can paint is left alone: the driver
// would have to make a buffer for it, and at such sizes it fails.
bool surface_fits(const WindowRenderer& r) {
    // Offscreen has no surface to measure, so it always fits.
    if (r.surface == EGL_NO_SURFACE) return true;
    EGLint w = 0, h = 0;
    eglQuerySurface(r.display, r.surface, EGL_WIDTH, &w);
    eglQuerySurface(r.display, r.surface, EGL_HEIGHT, &h);
    // max_size is capped at INT32_MAX before the cast so a large limit cannot wrap to a negative
    // EGLint.
    const auto limit = static_cast<EGLint>(std::min<std::uint32_t>(r.max_size, INT32_MAX));
    return w <= limit && h <= limit;
}

// Without pos the texture is created or reallocated at the image's size; with pos a sub-rectangle
// of the existing texture is written. The version takes a new value from the shared
// texture_changes counter, which paint_lists hands to frame damage so tiles using a re-uploaded
// texture count as changed.
void apply_texture_set(WindowRenderer& r, const TextureSet& s) {
    const ColorImage& img = s.image;
    // An image whose byte count is not width × height × 4 is ignored, with no version change; a
    // 3×2 image must carry 24 bytes.
    if (img.rgba.size() != std::size_t(img.width) * img.height * 4) return;
    // operator[] inserts an empty entry for a new id, so the first set of an id creates its
    // texture.
    GpuTexture& t = r.textures[s.id];
    t.version = ++r.texture_changes;
    if (!t.name) glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Rows are tightly packed RGBA bytes; alignment 1 stops odd widths from being read with row
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint filter = s.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!s.pos) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(img.width),
                     static_cast<GLsizei>(img.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.rgba.data());
        t.width = img.width;
        t.height = img.height;
        // Named only on whole uploads and only when a label function was found; length -1 means a
        // NUL-terminated string.
        if (!s.name.empty() && r.object_label)
            r.object_label(GL_TEXTURE, t.name, -1, s.name.c_str());
        return;
    }
    const auto [x, y] = *s.pos;
    // A region outside the texture is dropped rather than left to the driver.
    if (std::uint64_t{x} + img.width > t.width || std::uint64_t{y} + img.height > t.height) return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(img.width), static_cast<GLsizei>(img.height), GL_RGBA,
                    GL_UNSIGNED_BYTE, img.rgba.data());
}

// Unknown ids are skipped, so freeing an id twice or one never set does nothing.
void apply_frees(WindowRenderer& r, const std::vector<std::uint64_t>& ids) {
    for (std::uint64_t id : ids) {
        auto it = r.textures.find(id);
        if (it == r.textures.end()) continue;
        glDeleteTextures(1, &it->second.name);
        r.textures.erase(it);
    }
}

// Builds a column-major orthographic projection from the display rectangle with y flipped. With
// DisplayPos (0,0) and DisplaySize (800,600), x 0 maps to -1 and 800 to +1, y 0 to +1 and 600 to
// -1. Sampling uses texture unit 0, and the program is left in use.
void set_program_uniforms(const WindowRenderer& r, const GuiProgram& p, const ImDrawData& dd) {
    const float L = dd.DisplayPos.x, R = dd.DisplayPos.x + dd.DisplaySize.x;
    const float T = dd.DisplayPos.y, B = dd.DisplayPos.y + dd.DisplaySize.y;
    const float proj[16] = {
        2.0f / (R - L),    0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R),
        (T + B) / (B - T), 0, 1,
    };
    glUseProgram(p.name);
    glUniformMatrix4fv(p.u_proj, 1, GL_FALSE, proj);
    if (p.u_tex >= 0) glUniform1i(p.u_tex, 0);
    glUniform1i(p.u_dither, r.options.dithering ? 1 : 0);
}

// The program and blending a run's fill asks for, set only when they change.
struct FillState {
    // Starts as Textured to match setup_gui_state, which leaves the textured program bound with
    // blending on; after a state reset callers assign {} to bring this back in step.
    RunFill current = RunFill::Textured;

    // Derives the live state from current: any fill but Textured uses the solid program, any fill
    // but Opaque blends. Only the parts that differ are changed; going from Textured to Opaque
    // switches to the solid program and turns blending off.
    void use(const WindowRenderer& r, RunFill fill) {
        if (fill == current) return;
        const bool blend_before = current != RunFill::Opaque;
        const bool solid_before = current != RunFill::Textured;
        current = fill;
        if (const bool solid = fill != RunFill::Textured; solid != solid_before)
            glUseProgram(solid ? r.solid.name : r.textured.name);
        if (const bool blend = fill != RunFill::Opaque; blend != blend_before) {
            if (blend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
        }
    }
};

// Leaves the textured program in use with blending on.
void setup_gui_state(const WindowRenderer& r, const ImDrawData& dd, std::uint32_t w,
                     std::uint32_t h) {
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by source alpha, while alpha adds up as coverage (ONE, ONE_MINUS_SRC_ALPHA).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // From here every clear and draw is limited to the step's scissor.
    glEnable(GL_SCISSOR_TEST);
    // The solid program gets its uniforms first so the textured one is left in use, as FillState
    // assumes.
    set_program_uniforms(r, r.solid, dd);
    set_program_uniforms(r, r.textured, dd);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
}

// PixelRect counts y from the top and GL from the bottom: with h 600, a rect at y 100 of height 50
// gives GL y 600 - 150 = 450.
void set_scissor(PixelRect c, std::uint32_t h) {
    glScissor(c.x, static_cast<GLint>(h) - (c.y + c.height), c.width, c.height);
}

// All lists' vertices go back to back, in list order, into one buffer reallocated each frame, and
// each Triangles step reaches its list through its base_vertex. Indices come from the plan, not
// from the lists.
void upload(WindowRenderer& r, const ImDrawData& dd, const std::vector<ImDrawIdx>& indices) {
    const std::size_t vbytes = std::size_t(dd.TotalVtxCount) * sizeof(ImDrawVert);
    // The element buffer binding is VAO state, so the VAO is bound first for the ibo binding below
    // to land in it.
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), nullptr, GL_STREAM_DRAW);
    std::size_t voff = 0;
    for (int i = 0; i < dd.CmdListsCount; ++i) {
        const ImDrawList* list = dd.CmdLists[i];
        const std::size_t vb = std::size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(voff), static_cast<GLsizeiptr>(vb),
                        list->VtxBuffer.Data);
        voff += vb;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(ImDrawIdx)), indices.data(),
                 GL_STREAM_DRAW);
}

// Replays the plan's steps in order on the bound framebuffer. bound remembers the texture last
// bound to unit 0 so consecutive runs sharing a texture skip the bind.
void run_plan(WindowRenderer& r, const ImDrawData& dd, const FrameOutput& out,
              const RepaintPlan& plan, std::uint32_t w, std::uint32_t h, float ppp) {
    setup_gui_state(r, dd, w, h);
    FillState fill;
    const ScreenDescriptor screen{w, h, ppp};
    // Depth and stencil are cleared too only when the targets were made with them.
    const GLbitfield clear_bits =
        GL_COLOR_BUFFER_BIT |
        (r.options.depth_stencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0);
    std::uint64_t bound = 0;
    for (const RepaintStep& s : plan.steps) {
        switch (s.kind) {
            case StepKind::Clear:
                set_scissor(s.scissor, h);
                glClear(clear_bits);
                break;
            case StepKind::Triangles: {
                set_scissor(s.scissor, h);
                // at() throws std::out_of_range for an id never set or already freed.
                if (s.texture != bound) {
                    glBindTexture(GL_TEXTURE_2D, r.textures.at(s.texture).name);
                    bound = s.texture;
                }
                fill.use(r, s.fill);
                // The offset is in bytes into the element buffer: first index 30 with 2-byte
                // indices starts at byte 60. base_vertex is added to each index to reach the
                // list's vertices in the shared buffer.
                r.draw_base_vertex(GL_TRIANGLES, static_cast<GLsizei>(s.count),
                                   sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(s.first * sizeof(ImDrawIdx)),
                                   s.base_vertex);
                break;
            }
            case StepKind::Paint: {
                // The viewport is the whole rectangle, also where it reaches
                // past the framebuffer, so the drawing keeps its proportions;
                // the scissor keeps it inside its rectangle and the clip.
                const PixelRect vp = s.viewport;
                glViewport(vp.x, static_cast<GLint>(h) - (vp.y + vp.height), vp.width, vp.height);
                set_scissor(s.scissor, h);
                // The callback may change any GL state, so the toolkit's state is set again
                // afterwards and the cached fill and texture are dropped.
                out.paint_callbacks[s.callback].hook->paint({vp, s.scissor, screen}, r.resources);
                setup_gui_state(r, dd, w, h);
                fill = {};
                bound = 0;
                break;
            }
            // A reset asked for by the toolkit's draw list gets the same treatment as after a
            // paint callback.
            case StepKind::ResetState:
                setup_gui_state(r, dd, w, h);
                fill = {};
                bound = 0;
                break;
            // Only the texture cache is dropped here; fill keeps its last program and blend state.
            case StepKind::UserCallback:
                s.cmd->UserCallback(s.list, s.cmd);
                bound = 0;
                break;
        }
    }
}

// Returns what it painted.
FrameDamage paint_lists(WindowRenderer& r, const ImDrawData& dd, const FrameOutput& out,
                        std::array<float, 4> clear, std::uint32_t w, std::uint32_t h, float ppp) {
    // Gives frame_damage and repaint_plan the frame's size, scale, clear colour, white texel and
    // paint callbacks, plus a lookup from texture id to upload version; an unknown id gives
    // nullopt.
    FrameLook look{w,
                   h,
                   ppp,
                   clear,
                   out.white_texel,
                   &out.paint_callbacks,
                   [&r](std::uint64_t id) -> std::optional<std::uint64_t> {
                       const auto t = r.textures.find(id);
                       if (t == r.textures.end()) return std::nullopt;
                       return t->second.version;
                   }};
    // frame_damage runs only when the target kept the last frame; otherwise the plan gets a
    // default-constructed FrameDamage.
    const FrameDamage damage = keeps_pixels(r) ? frame_damage(r.damage, dd, look) : FrameDamage{};
    const RepaintPlan plan = repaint_plan(dd, look, damage);
    // painted_in_part holds a partial frame's rectangles and is emptied after a full one,
    // alongside the counter.
    if (!damage.full) ++r.frames_painted_in_part;
    if (damage.full)
        r.painted_in_part.clear();
    else
        r.painted_in_part.assign(damage.rects.begin(), damage.rects.end());
    // The buffers must be filled before run_plan's draws read them.
    upload(r, dd, plan.indices);
    run_plan(r, dd, out, plan, w, h, ppp);
    return damage;
}

// A frame past the GL's limits is cut to them: its top left part is
// painted, as the window shows it from the top left.
void clamp_to_limit(const WindowRenderer& r, ImDrawData& dd, std::uint32_t& width,
                    std::uint32_t& height) {
    // max_size 0 means no limit was read, and the frame is left as is. Scaling DisplaySize by the
    // same ratio keeps points on the same pixels: width 20000 with max 16384 scales DisplaySize.x
    // by 0.8192, so the left 16384 pixels' worth of content is painted.
    if (r.max_size == 0) return;
    if (width > r.max_size) {
        dd.DisplaySize.x *= float(r.max_size) / float(width);
        width = r.max_size;
    }
    if (height > r.max_size) {
        dd.DisplaySize.y *= float(r.max_size) / float(height);
        height = r.max_size;
    }
}

// Copies the whole frame from the target it was painted in to the one it
// ends up in: the multisampled target resolved, or the canvas onto the
// window.
void blit_whole(GLuint from, GLuint to, std::uint32_t width, std::uint32_t height) {
    // NEAREST with equal source and destination rectangles copies pixels one to one and, from a
    // multisampled source, resolves the samples.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const auto w = static_cast<GLint>(width), h = static_cast<GLint>(height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves to bound for both reading and drawing, so later reads and swaps see the finished
    // frame.
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void paint_frame(WindowRenderer& r, const FrameOutput& out, std::array<float, 4> clear,
                 std::uint32_t width, std::uint32_t height, float pixels_per_point, bool whole) {
    const ImDrawData* dd = out.draw_data;
    const GLuint paint_fb = paint_framebuffer(r), final_fb = final_framebuffer(r);
    // Only a frame painted directly on the window forgets damage when whole; the canvas and msaa
    // target keep their pixels regardless.
    if (whole && paint_fb == 0) damage_forget(r.damage);
    glBindFramebuffer(GL_FRAMEBUFFER, paint_fb);
    // Off so the full-size clear below reaches every pixel; the clear colour set here also serves
    // the plan's Clear steps.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    FrameDamage painted;
    // With nothing to draw or a zero size, the whole target is cleared and damage state forgotten
    // along with the old pixels.
    if (dd && dd->CmdListsCount > 0 && width > 0 && height > 0) {
        painted = paint_lists(r, *dd, out, clear, width, height, pixels_per_point);
    } else {
        glClear(GL_COLOR_BUFFER_BIT |
                (r.options.depth_stencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        damage_forget(r.damage);
    }
    // run_plan leaves the scissor test on, and blits are clipped by it, so it goes off before the
    // copy.
    glDisable(GL_SCISSOR_TEST);
    if (paint_fb != final_fb) blit_whole(paint_fb, final_fb, width, height);
}

// What paint callbacks build their drawing from, stored before their
// prepare steps run.
void publish_pass(WindowRenderer& r) {
    // Inserted every pass so prepare steps see the target's format and sample count, raised to at
    // least 1 when single-sampled.
    r.resources.insert(ColorTargetFormat{GL_RGBA8});
    r.resources.insert(
        MultisampleState{std::max<std::uint32_t>(r.sample_count, 1), ~std::uint64_t{0}, false});
}

void run_prepare_steps(WindowRenderer& r, const ScreenDescriptor& screen,
                       const std::vector<PaintCallback>& callbacks) {
    // Every prepare runs before any finish_prepare, so a finish step can rely on all of the pass's
    // prepares having run.
    for (const PaintCallback& cb : callbacks) cb.hook->prepare(screen, r.resources);
    for (const PaintCallback& cb : callbacks) cb.hook->finish_prepare(r.resources);
}

// The context current on the surface, or on none when the surface is gone.
bool make_current(WindowRenderer& r) {
    // On failure the context is still made current without a surface, so texture uploads and
    // deletions go on; render takes false as a lost surface.
    if (eglMakeCurrent(r.display, r.surface, r.surface, r.context)) return true;
    eglMakeCurrent(r.display, EGL_NO_SURFACE, EGL_NO_SURFACE, r.context);
    return false;
}

// Records the ImDrawVert layout in the VAO: position and uv as two floats each, colour as four
// bytes normalised to 0–1. Unbinding the VAO at the end keeps later buffer binds out of it.
void init_vertex_layout(WindowRenderer& r) {
    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glGenBuffers(1, &r.ibo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
}

// Uniforms are looked up by name; one missing from the linked program comes back -1, as u_tex does
// for the solid program.
Result<GuiProgram, std::string> gui_program_new(const char* colour) {
    const std::string fragment = std::string(kFragmentHead) + colour + kFragmentMain;
    auto program = gl_program_new(kVertexShader, fragment);
    if (!program) return Err{program.error()};
    const GlName p = program.value();
    return GuiProgram{p, glGetUniformLocation(p, "u_proj"), glGetUniformLocation(p, "u_tex"),
                      glGetUniformLocation(p, "u_dither")};
}

// Asks for 8-bit RGB, ES 3 rendering and the given surface type, with depth 24 and stencil 8 only
// when the option is on; 0 places no requirement. Only the first match is taken.
Result<EGLConfig, std::string> choose_config(EGLDisplay d, EGLint surface, bool depth) {
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
                            surface,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_ES3_BIT,
                            EGL_RED_SIZE,
                            8,
                            EGL_GREEN_SIZE,
                            8,
                            EGL_BLUE_SIZE,
                            8,
                            EGL_DEPTH_SIZE,
                            depth ? 24 : 0,
                            EGL_STENCIL_SIZE,
                            depth ? 8 : 0,
                            EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(d, attrs, &config, 1, &count) && count >= 1) return config;
    return Err{std::string("no EGL configuration for OpenGL ES 3 with 8-bit colour")};
}

// The largest square the GL can paint into: its renderbuffers and its
// viewport both bound it.
std::uint32_t gl_paint_limit() {
    // Renderbuffer 16384 with viewport dims 32768×32768 gives 16384; a non-positive result, as
    // when a query leaves 0, is returned as 0, which clamp_to_limit treats as no limit.
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const GLint limit = std::min({renderbuffer, viewport[0], viewport[1]});
    return limit > 0 ? static_cast<std::uint32_t>(limit) : 0;
}

}  // namespace

WindowRenderer::~WindowRenderer() {
    // No display means nothing else was made; otherwise GL objects are deleted with the context
    // current, on no surface if the surface is gone, and the surface is destroyed last.
    if (display == EGL_NO_DISPLAY) return;
    if (context != EGL_NO_CONTEXT) {
        make_current(*this);
        // The callbacks' GL objects go while their context is still there.
        resources = ResourceStore{};
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
        if (msaa_target) delete_target(*msaa_target);
        delete_target(canvas);
        for (const GuiProgram* p : {&textured, &solid})
            if (p->name) glDeleteProgram(p->name);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vao) glDeleteVertexArrays(1, &vao);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
}

// Any failure returns an error and the partly built renderer is destroyed, its destructor
// releasing what was made so far.
Result<std::unique_ptr<WindowRenderer>, std::string> window_renderer_new(
    RenderTarget target, const WindowGraphicsOptions& options) {
    auto r = std::make_unique<WindowRenderer>();
    r->options = options;
    r->target = target;
    r->sample_count = options.sample_count;
    r->display = open_display(target);
    if (r->display == EGL_NO_DISPLAY) return Err{egl_error_text("eglGetPlatformDisplay")};
    EGLint major = 0, minor = 0;
    if (!eglInitialize(r->display, &major, &minor)) {
        const std::string e = egl_error_text("eglInitialize");
        // Marked none so the destructor, run as r goes out of scope, skips this display.
        r->display = EGL_NO_DISPLAY;
        return Err{e};
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Err{egl_error_text("eglBindAPI")};
    const bool window = std::holds_alternative<X11Handles>(target);
    // A surface that keeps its pixels across swaps lets a frame paint only
    // what changed onto it; any window surface will do otherwise.
    auto config =
        choose_config(r->display, window ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT, options.depth_stencil);
    // The preserving config replaces the plain one only when one exists; otherwise the plain
    // config stands and make_surface later finds the surface not preserved.
    if (window && options.partial_repaint)
        if (auto kept = choose_config(r->display, EGL_WINDOW_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT,
                                      options.depth_stencil))
            config = kept;
    if (!config) return Err{config.error()};
    r->config = config.value();
    const EGLint ctx_attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                EGL_NONE};
    r->context = eglCreateContext(r->display, r->config, EGL_NO_CONTEXT, ctx_attrs);
    if (r->context == EGL_NO_CONTEXT) return Err{egl_error_text("eglCreateContext")};
    auto surface = make_surface(*r);
    if (!surface) return Err{surface.error()};
    r->surface = surface.value();
    // Offscreen this makes the context current with no surface.
    if (!eglMakeCurrent(r->display, r->surface, r->surface, r->context)) {
        return Err{egl_error_text("eglMakeCurrent")};
    }
    r->draw_base_vertex = find_base_vertex();
    if (!r->draw_base_vertex)
        return Err{std::string("the GL driver cannot draw with a base vertex")};
    r->object_label = gl_object_label_fn();
    // Read once the context is current, since GL queries need one.
    r->max_size = gl_paint_limit();
    // Both programs share the vertex shader and differ only in colour(); the first failure ends
    // construction.
    for (auto [program, colour] :
         {std::pair{&r->textured, kTexturedColour}, std::pair{&r->solid, kSolidColour}}) {
        auto made = gui_program_new(colour);
        if (!made) return Err{made.error()};
        *program = made.value();
    }
    init_vertex_layout(*r);
    return r;
}

// Sets swap interval 1 for vsync and 0 otherwise, then makes the canvas when this renderer needs a
// target of its own. A window with partial repaint, sample_count 1 and a non-preserved surface
// needs one; with sample_count 4 the msaa target holds the pixels instead.
void window_renderer_configure_surface(WindowRenderer& r, std::uint32_t width,
                                       std::uint32_t height) {
    if (r.surface != EGL_NO_SURFACE) {
        eglSwapInterval(r.display, r.options.present_mode == PresentMode::AutoVsync ? 1 : 0);
    }
    // Offscreen the canvas is the result; a window paints into it in part
    // unless its surface or a multisampled target keeps the pixels instead.
    const bool own = std::holds_alternative<Offscreen>(r.target) ||
                     (r.options.partial_repaint && r.sample_count < 2 && !r.preserved);
    if (!own || (r.canvas.width == width && r.canvas.height == height && r.canvas.framebuffer)) {
        return;
    }
    // The canvas is remade only when missing or at another size, and damage is forgotten because
    // the new one holds no pixels.
    delete_target(r.canvas);
    r.canvas = make_target(width, height, 0, r.options.depth_stencil);
    damage_forget(r.damage);
}

void window_renderer_render(WindowRenderer& r, std::array<float, 4> clear, std::uint32_t width,
                            std::uint32_t height, float pixels_per_point, FrameOutput out) {
    // Without the surface the context stays current on none, so that
    // texture changes still land.
    const bool fits = surface_fits(r);
    if (!fits) {
        eglMakeCurrent(r.display, EGL_NO_SURFACE, EGL_NO_SURFACE, r.context);
    } else if (!make_current(r)) {
        // A failed make_current means the surface is gone; it is made anew further down.
        r.surface_lost = true;
    }
    // Clamping changes width and height for everything after, including the configured size and
    // target sizes.
    if (out.draw_data) clamp_to_limit(r, *out.draw_data, width, height);
    const ScreenDescriptor screen{width, height, pixels_per_point};

    // Textures and prepare steps are applied before any early return, so their data is not lost
    // with a skipped frame.
    publish_pass(r);
    for (const TextureSet& s : out.textures.set) apply_texture_set(r, s);
    run_prepare_steps(r, screen, out.paint_callbacks);

    // Only a new size, or a multisampled target still missing, sets the
    // surface up again: not every frame.
    if (std::pair{width, height} != r.configured_size || (r.sample_count >= 2 && !r.msaa_target)) {
        r.configured_size = {width, height};
        window_renderer_configure_surface(r, width, height);
        // The msaa target is remade at the new size here; configure_surface only handles the
        // canvas.
        if (r.sample_count >= 2) {
            if (r.msaa_target) delete_target(*r.msaa_target);
            r.msaa_target = make_target(width, height, r.sample_count, r.options.depth_stencil);
        }
    }

    // Acquisition: a window surface that went away is made anew and the
    // frame is skipped; the next one paints on the new surface.
    if (r.surface_lost && std::holds_alternative<X11Handles>(r.target)) {
        eglMakeCurrent(r.display, EGL_NO_SURFACE, EGL_NO_SURFACE, r.context);
        // The context is released from the old surface first so it can be destroyed.
        if (r.surface != EGL_NO_SURFACE) eglDestroySurface(r.display, r.surface);
        r.surface = EGL_NO_SURFACE;
        // If making the surface fails, surface_lost stays set and the next frame tries again.
        if (auto s = make_surface(r)) {
            r.surface = s.value();
            r.surface_lost = false;
            // An empty painted_size makes the next frame whole.
            r.painted_size = {0, 0};
            // preserved may have changed with the new surface, so the canvas need is worked out
            // again.
            window_renderer_configure_surface(r, r.configured_size.first, r.configured_size.second);
        }
        // Frees are applied on every path out of this function.
        apply_frees(r, out.textures.free);
        return;
    }
    if (!fits) {
        apply_frees(r, out.textures.free);
        return;
    }

    const std::pair<std::uint32_t, std::uint32_t> painted{width, height};
    // whole reads and clears paint_whole. After a resize from 800×600 to 1024×768 painted_size
    // differs, so this frame is whole, and paint_again then makes the next one whole too.
    const bool whole =
        std::exchange(r.paint_whole, false) || r.paint_again || r.painted_size != painted;
    paint_frame(r, out, clear, width, height, pixels_per_point, whole);
    // Frees come after painting, since this frame's plan may still draw with a texture freed in
    // the same output.
    apply_frees(r, out.textures.free);
    // Only errors meaning the surface or context is gone mark the surface lost; others are
    // ignored.
    if (r.surface != EGL_NO_SURFACE && !eglSwapBuffers(r.display, r.surface)) {
        const EGLint e = eglGetError();
        if (e == EGL_BAD_SURFACE || e == EGL_BAD_NATIVE_WINDOW || e == EGL_CONTEXT_LOST) {
            r.surface_lost = true;
        }
    }
    // Offscreen never sets paint_again, as it has no surface.
    r.paint_again = r.surface != EGL_NO_SURFACE && r.painted_size != painted;
    r.painted_size = painted;
    ++r.frames_painted;
}

void window_renderer_prepare_unpainted(WindowRenderer& r, std::uint32_t width, std::uint32_t height,
                                       float pixels_per_point,
                                       const std::vector<PaintCallback>& callbacks) {
    // Nothing to prepare skips making the context current.
    if (callbacks.empty()) return;
    make_current(r);
    publish_pass(r);
    run_prepare_steps(r, {width, height, pixels_per_point}, callbacks);
}

void window_renderer_upload(WindowRenderer& r, const std::vector<TextureSet>& sets) {
    if (sets.empty()) return;
    // make_current leaves the context current even without a surface, so the uploads land either
    // way.
    make_current(r);
    for (const TextureSet& s : sets) apply_texture_set(r, s);
}

// Read by the next render as whole; damage is forgotten for it only when painting directly on the
// window.
void window_renderer_pixels_lost(WindowRenderer& r) { r.paint_whole = true; }

// 0 when the GL limits could not be read.
std::uint32_t window_renderer_max_size(const WindowRenderer& r) { return r.max_size; }

// Reads the final framebuffer at configured_size: the canvas offscreen, the window's surface
// otherwise.
std::vector<std::uint8_t> window_renderer_read_pixels(WindowRenderer& r) {
    const auto [w, h] = r.configured_size;
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
    // A zero width or height returns an empty vector without touching GL.
    if (rows.empty()) return rows;
    eglMakeCurrent(r.display, r.surface, r.surface, r.context);
    glBindFramebuffer(GL_FRAMEBUFFER, final_framebuffer(r));
    // Pack alignment 1 keeps each row exactly w × 4 bytes, matching stride.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    std::vector<std::uint8_t> top_first(rows.size());
    const std::size_t stride = std::size_t(w) * 4;
    // GL rows start at the bottom, so they are reversed: with h 3, output row 0 is GL row 2.
    for (std::uint32_t y = 0; y < h; ++y) {
        std::memcpy(&top_first[y * stride], &rows[(h - 1 - y) * stride], stride);
    }
    return top_first;
}

}  // namespace ostrel
