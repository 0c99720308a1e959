/*
 * Turns one waterfall frame into GL work. waterfall_frame builds a WaterfallCallback on the CPU
 * from the panel state and settings, and waterfall_callback_new wraps it in a WaterfallHook; the
 * renderer then calls prepare, then paint. Prepare creates the WaterfallResources in the
 * ResourceStore on first use (three programs, a 224-byte uniform buffer, a 48-slot row-order
 * buffer, an R32F 64 x 48 history texture and an empty vertex array). It then uploads the cleared
 * history, the pending rows and both buffers. Paint only reads those resources and draws the row
 * strips instanced, farthest first, then the projector wall.
 */
#include "ostrel-ui/waterfall/waterfall_gpu.hpp"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES3/gl3.h>
// After gl3.h, which defines what it needs.
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/logger.hpp"
#include "ostrel-ui/waterfall/waterfall_reach.hpp"
#include "window-bridge/gl_program.hpp"

namespace ostrel {
namespace {

// 64 x 48 floats make 12288 bytes for the whole history. A row is 256 bytes, and the order block
// is 48 u32, which is 192 bytes.
constexpr std::size_t kHistoryBytes = std::size_t{kWaterfallGridBands} * kWaterfallGridRows * 4;
constexpr std::size_t kRowBytes = std::size_t{kWaterfallGridBands} * 4;
constexpr std::size_t kOrderSlots = kWaterfallGridRows;
// The history's contents at creation and after a clear.
const std::array<float, kHistoryBytes / 4> kZeros{};

// Left in the resources after the GPU objects could not be made, so that
// later frames do not try again.
struct WaterfallUnavailable {};

// Does nothing without a label function or for object name 0. Length -1 tells GL the text is
// null-terminated.
void label(ObjectLabelFn f, GLenum kind, GLuint name, const char* text) {
    if (f && name) f(kind, name, -1, text);
}

// Ties the block names to the binding points waterfall_bind fills. glUniform1i acts on the current
// program, so the program is made current just for the sampler and then unbound.
void bind_interface(GLuint program) {
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Uniforms"),
                          kWaterfallUniformsBinding);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "RowOrder"),
                          kWaterfallOrderBinding);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "history"),
                static_cast<GLint>(kWaterfallHistoryUnit));
    glUseProgram(0);
}

// Allocates uninitialised storage only; every prepare overwrites the contents with
// glBufferSubData.
GLuint make_buffer(GLsizeiptr size) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(GL_UNIFORM_BUFFER, b);
    glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return b;
}

// R32F, zeroed; NEAREST because float textures are not filterable and the
// default mipmapped filter leaves the texture incomplete (texelFetch then
// reads 0).
GLuint make_history() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Each 64-float row is 256 bytes, a multiple of 4, so no row padding is read.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kWaterfallGridBands, kWaterfallGridRows, 0, GL_RED,
                 GL_FLOAT, kZeros.data());
    return t;
}

Result<WaterfallResources, std::string> resources_new(const MultisampleState& multisample) {
    WaterfallResources res;
    res.multisample = multisample;
    // Programs are stored at their WaterfallProgram index, so program_of can look them up by enum.
    for (auto p : {WaterfallProgram::Fill, WaterfallProgram::Line, WaterfallProgram::Wall}) {
        auto made = waterfall_program_new(p);
        // On the first failure the error returns at once. res then goes out of scope, and its
        // destructor deletes any program already stored; the buffers, texture and vertex array are
        // still 0 and skipped.
        if (!made) return Err{std::move(made).error()};
        res.programs[static_cast<std::size_t>(p)] = made.value();
    }
    res.uniform_buffer = make_buffer(sizeof(WaterfallUniforms));
    res.order_buffer = make_buffer(kOrderSlots * 4);
    res.history_texture = make_history();
    glGenVertexArrays(1, &res.vertex_array);

    // Labels only help debugging tools; label skips a null function, so creation does not depend
    // on them.
    const ObjectLabelFn f = gl_object_label_fn();
    for (GLuint p : res.programs) label(f, GL_PROGRAM_KHR, p, "ostrel-waterfall-pipeline");
    label(f, GL_BUFFER_KHR, res.uniform_buffer, "ostrel-waterfall-uniforms");
    label(f, GL_BUFFER_KHR, res.order_buffer, "ostrel-waterfall-order");
    label(f, GL_TEXTURE, res.history_texture, "ostrel-waterfall-history");
    label(f, GL_VERTEX_ARRAY_KHR, res.vertex_array, "ostrel-waterfall-vertices");
    return res;
}

// Creates the resources on first use; null while they cannot exist.
const WaterfallResources* ensure_resources(ResourceStore& store) {
    // The checks run in order: existing resources, then the failure marker, then the target
    // format.
    if (const auto* res = store.get<WaterfallResources>()) return res;
    if (store.get<WaterfallUnavailable>()) return nullptr;
    // With no colour target format yet, it returns null without a marker, so a later frame that
    // has one tries again.
    if (!store.get<ColorTargetFormat>()) return nullptr;
    const auto* ms = store.get<MultisampleState>();
    // A store without a MultisampleState gets the default one, which decides alpha-to-coverage in
    // set_draw_state.
    auto made = resources_new(ms ? *ms : MultisampleState{});
    if (!made) {
        fw::log_target("waterfall")->error("{}", made.error());
        // The marker makes every later call return null at once, so a broken shader is logged only
        // once.
        store.insert(WaterfallUnavailable{});
        return nullptr;
    }
    // The stored object is looked up again, so the returned pointer refers to the store's copy and
    // not the moved-from local.
    store.insert(std::move(made).value());
    return store.get<WaterfallResources>();
}

// A NaN level would make its vertices NaN: it lies on the floor instead.
std::array<float, kWaterfallGridBands> row_texels(const WaterfallLine& levels) {
    std::array<float, kWaterfallGridBands> t{};
    std::transform(levels.begin(), levels.end(), t.begin(),
                   [](float v) { return std::isnan(v) ? 0.0f : v; });
    return t;
}

std::uint64_t upload_history(const WaterfallCallback& cb, const WaterfallResources& res) {
    std::uint64_t bytes = 0;
    glBindTexture(GL_TEXTURE_2D, res.history_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The clear runs before the rows, so rows sent in the same frame survive it.
    if (cb.clear_history) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWaterfallGridBands, kWaterfallGridRows, GL_RED,
                        GL_FLOAT, kZeros.data());
        bytes += kHistoryBytes;
    }
    for (std::size_t i = 0; i < cb.pending_rows.size(); ++i) {
        const WaterfallRow& row = cb.pending_rows[i];
        // Rows at ring position 48 or beyond are neither sent nor counted in the byte total.
        if (row.ring_row >= kWaterfallGridRows) continue;
        const auto texels = row_texels(row.levels);
        // Texture row y is the ring row itself; rows are sent oldest first, so a newer row for the
        // same ring row overwrites an older one.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(row.ring_row), kWaterfallGridBands,
                        1, GL_RED, GL_FLOAT, texels.data());
        bytes += kRowBytes;
    }
    return bytes;
}

std::uint64_t upload_buffers(const WaterfallCallback& cb, const WaterfallResources& res) {
    const auto block = waterfall_uniform_bytes(cb.uniforms);
    glBindBuffer(GL_UNIFORM_BUFFER, res.uniform_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(block.size()), block.data());
    std::array<std::uint32_t, kOrderSlots> order{};
    // At most 48 entries are copied; unused slots stay 0.
    std::copy_n(cb.row_order.begin(), std::min(cb.row_order.size(), order.size()), order.begin());
    glBindBuffer(GL_UNIFORM_BUFFER, res.order_buffer);
    // The full 192 bytes go up every frame, whatever the strip count.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof order, order.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return block.size() + sizeof order;
}

GLuint program_of(const WaterfallResources& res, WaterfallProgram p) {
    return res.programs[static_cast<std::size_t>(p)];
}

// Colour: source x source alpha + destination x (1 - source alpha); alpha:
// source + destination x (1 - source alpha). The fragment shader has
// premultiplied already, so the wall's accent counts alpha squared.
void set_draw_state(const WaterfallResources& res) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Depth testing is off because overlap comes from drawing order: strips follow row_order,
    // farthest first, and the wall is drawn after them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // Alpha-to-coverage enabled here is switched off again at the end of waterfall_paint.
    if (res.multisample.alpha_to_coverage) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

class WaterfallHook final : public GpuPaintHook {
  public:
    // The hook owns the frame's callback. Prepare gets a mutable store so it can create resources;
    // paint only reads them.
    explicit WaterfallHook(WaterfallCallback cb) : cb_(std::move(cb)) {}
    void prepare(const ScreenDescriptor&, ResourceStore& resources) override {
        waterfall_prepare(cb_, resources);
    }
    void finish_prepare(ResourceStore&) override {}
    void paint(const PaintInfo&, const ResourceStore& resources) override {
        waterfall_paint(cb_, resources);
    }

  private:
    WaterfallCallback cb_;
};

}  // namespace

bool waterfall_has_surface(const ModulesState& state) {
    // The single-row case falls to line_only, which has_surface does not see. A clear request
    // alone also counts, so the frame still runs and the history is zeroed.
    return state.waterfall_filled > 1 || !state.pending_rows.empty() || state.waterfall_clear;
}

WaterfallFrame waterfall_frame(ModulesState& state, const WaterfallSettings& settings,
                               ImVec2 rect_size, const Theme& theme) {
    const WaterfallSettings s = waterfall_settings_in_use(settings);
    const WaterfallCamera camera = waterfall_camera(s, rect_size.x, rect_size.y);
    const std::uint32_t strips = waterfall_instance_count(state.waterfall_filled, s.line_only);
    // The head wraps into the ring, so head 50 becomes ring position 2.
    const std::uint64_t head = state.waterfall_head % kWaterfallGridRows;

    WaterfallFrame f;
    f.mvp = camera.mvp;
    f.band = waterfall_band(s.wall, s.projector);
    WaterfallCallback& cb = f.callback;
    // Swapping in an empty ring means each pending row is handed over once; a second call in the
    // same frame gets none.
    cb.pending_rows = std::exchange(state.pending_rows, {});
    // The order has one entry per strip, and paint uses its length as the instance count.
    cb.row_order = waterfall_draw_order(strips, camera.eye);
    cb.uniforms = waterfall_uniforms(camera.mvp, head, f.band, theme, kWaterfallHeightScale);
    // Wall segments follow the filled count, whether or not the surface is drawn as lines.
    cb.wall_segments = waterfall_wall_segments(state.waterfall_filled, s.wall);
    // The clear flag is read and reset in one step, so a clear request runs exactly once.
    cb.clear_history = std::exchange(state.waterfall_clear, false);
    cb.line_only = s.line_only;
    return f;
}

PaintCallback waterfall_callback_new(ImRect rect, WaterfallCallback callback) {
    // fog[3] holds the height scale, so the reach is computed with the same lift the uniforms
    // carry.
    const ImRect reach = waterfall_reach(callback.uniforms.mvp, callback.uniforms.fog[3], rect);
    return {rect.Min, rect.Max, std::make_shared<WaterfallHook>(std::move(callback)),
            std::pair{reach.Min, reach.Max}};
}

WaterfallResources::WaterfallResources(WaterfallResources&& other) noexcept
    : programs(std::exchange(other.programs, {})),
      uniform_buffer(std::exchange(other.uniform_buffer, 0)),
      order_buffer(std::exchange(other.order_buffer, 0)),
      history_texture(std::exchange(other.history_texture, 0)),
      vertex_array(std::exchange(other.vertex_array, 0)),
      multisample(other.multisample) {}

WaterfallResources::~WaterfallResources() {
    // A context must be current here; names left at 0 by a move or a failed creation are skipped.
    for (GLuint p : programs) {
        if (p) glDeleteProgram(p);
    }
    if (uniform_buffer) glDeleteBuffers(1, &uniform_buffer);
    if (order_buffer) glDeleteBuffers(1, &order_buffer);
    if (history_texture) glDeleteTextures(1, &history_texture);
    if (vertex_array) glDeleteVertexArrays(1, &vertex_array);
}

Result<GlObject, std::string> waterfall_program_new(WaterfallProgram program,
                                                    std::span<const char* const> captured) {
    auto made =
        gl_program_new(waterfall_vertex_source(program), waterfall_fragment_source(), captured);
    // Errors get a prefix naming the waterfall program.
    if (!made) return Err{"waterfall program: " + std::move(made).error()};
    // Every program, including the tests' capture programs, gets the same block and sampler
    // bindings that waterfall_bind fills.
    bind_interface(made.value());
    return made.value();
}

void waterfall_bind(const WaterfallResources& res) {
    glBindVertexArray(res.vertex_array);
    glBindBufferBase(GL_UNIFORM_BUFFER, kWaterfallUniformsBinding, res.uniform_buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, kWaterfallOrderBinding, res.order_buffer);
    // bind_interface set the history sampler to kWaterfallHistoryUnit, so the texture must go to
    // that unit.
    glActiveTexture(GL_TEXTURE0 + kWaterfallHistoryUnit);
    glBindTexture(GL_TEXTURE_2D, res.history_texture);
}

std::uint64_t waterfall_prepare(const WaterfallCallback& callback, ResourceStore& resources) {
    // Without resources nothing is uploaded, and 0 bytes is reported.
    const WaterfallResources* res = ensure_resources(resources);
    if (!res) return 0;
    return upload_history(callback, *res) + upload_buffers(callback, *res);
}

void waterfall_paint(const WaterfallCallback& callback, const ResourceStore& resources) {
    // Paint never creates resources; if prepare could not make them, nothing is drawn.
    const auto* res = resources.get<WaterfallResources>();
    if (!res) return;
    // The order block holds 48 rows; the list never holds more than 47.
    const auto count = static_cast<GLsizei>(std::min(callback.row_order.size(), kOrderSlots));
    // With no strips it returns before setting any state, so the wall is skipped too, even when
    // wall_segments is above 0.
    if (count == 0) return;
    set_draw_state(*res);
    waterfall_bind(*res);
    // One instance per row_order entry; line and fill use different primitives and vertex counts.
    if (callback.line_only) {
        glUseProgram(program_of(*res, WaterfallProgram::Line));
        glDrawArraysInstanced(GL_LINES, 0, kWaterfallLineVertices, count);
    } else {
        glUseProgram(program_of(*res, WaterfallProgram::Fill));
        glDrawArraysInstanced(GL_TRIANGLES, 0, kWaterfallFillVertices, count);
    }
    // Capped at 47, the number of intervals between 48 ring rows; each segment takes
    // kWaterfallWallVertices vertices.
    const auto segments = std::min<std::uint32_t>(callback.wall_segments, kWaterfallGridRows - 1);
    if (segments > 0) {
        glUseProgram(program_of(*res, WaterfallProgram::Wall));
        glDrawArrays(GL_TRIANGLES, 0, kWaterfallWallVertices * static_cast<GLsizei>(segments));
    }
    // Undoes the alpha-to-coverage setting from set_draw_state and unbinds the vertex array.
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glBindVertexArray(0);
}

}  // namespace ostrel
