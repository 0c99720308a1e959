// The waterfall on a surfaceless EGL display: vertex outputs captured by
// transform feedback, frames rendered offscreen and read back.
#include "ostrel-ui/waterfall/waterfall_gpu.hpp"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
// After gl3.h, which defines what it needs.
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ostrel-ui/look/theme.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// With this matrix the programs output world points unchanged, apart from the depth remap checked
// in expect_world_point.
constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int kRows = 48, kBands = 64;

// The test pattern: every texel of the history distinct.
float texel_value(int ring_row, int band) { return float(ring_row * kBands + band) / 4096.0f; }

// Ring row of grid row g with the write position at head.
int ring_of(int head, int g) { return ((head - 1 - g) % kRows + kRows) % kRows; }

// Matches the interleaved capture order: gl_Position (4 floats), v_color (3), v_alpha (1), 32
// bytes per vertex.
struct Captured {
    float x, y, z, w, r, g, b, alpha;
};

class WaterfallGpuTest : public ::testing::Test {
  protected:
    // Dithering is off so that read-back pixels are exact. The store gets a ColorTargetFormat,
    // without which prepare creates nothing.
    void SetUp() override {
        WindowGraphicsOptions options;
        options.dithering = false;
        auto r = window_renderer_new(Offscreen{}, options);
        ASSERT_TRUE(r.ok()) << r.error();
        renderer = std::move(r).value();
        // Draws need a complete framebuffer, even with rasterising off.
        window_renderer_configure_surface(*renderer, 4, 4);
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->canvas.framebuffer);
        store.insert(ColorTargetFormat{GL_RGBA8});
    }

    // A bare record: no pending rows, an empty order, the wall off unless band is given.
    WaterfallCallback callback(std::uint64_t head, std::int32_t band = -1) const {
        WaterfallCallback cb;
        cb.uniforms = waterfall_uniforms(kIdentity, head, band, theme, kWaterfallHeightScale);
        return cb;
    }

    // Writes the test pattern into all 48 ring rows, 16 per frame.
    void fill_history() {
        // Only the first batch clears, so the three batches together fill all 48 ring rows.
        for (int first = 0; first < kRows; first += 16) {
            WaterfallCallback cb = callback(0);
            cb.clear_history = first == 0;
            for (int r = first; r < first + 16; ++r) {
                WaterfallRow& row = cb.pending_rows.push();
                row.ring_row = static_cast<std::uint32_t>(r);
                for (int b = 0; b < kBands; ++b) row.levels[b] = texel_value(r, b);
            }
            ASSERT_GT(waterfall_prepare(cb, store), 0u);
        }
    }

    // Runs a program of the waterfall over the uploaded data, keeping what
    // its vertex shader wrote.
    std::vector<Captured> capture(const WaterfallCallback& cb, WaterfallProgram program,
                                  GLenum primitive, GLsizei vertices, GLsizei instances) {
        // Prepare uploads this record and creates the resources on first use, before the capture
        // program is bound to them.
        waterfall_prepare(cb, store);
        const auto* res = store.get<WaterfallResources>();
        static const char* const kOutputs[] = {"gl_Position", "v_color", "v_alpha"};
        auto p = waterfall_program_new(program, kOutputs);
        EXPECT_TRUE(p.ok()) << p.error();
        // Either failure returns an empty vector, which the callers' size assertions then catch.
        if (!res || !p) return {};
        std::vector<Captured> out(std::size_t(vertices) * instances);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
        const auto bytes = static_cast<GLsizeiptr>(out.size() * sizeof(Captured));
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, bytes, nullptr, GL_STATIC_READ);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
        // Rasteriser discard keeps only the vertex outputs; the framebuffer from SetUp still has
        // to be complete.
        glEnable(GL_RASTERIZER_DISCARD);
        glUseProgram(p.value());
        waterfall_bind(*res);
        glBeginTransformFeedback(primitive);
        glDrawArraysInstanced(primitive, 0, vertices, instances);
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        const void* mapped =
            glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr);
        if (mapped) std::memcpy(out.data(), mapped, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(p.value());
        // Any GL error raised during the capture fails the test here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return out;
    }

    const Theme theme = theme_by_name("aurora");
    std::unique_ptr<WindowRenderer> renderer;  // the context; outlives the store
    ResourceStore store;
};

// With the identity camera a vertex is its world point, depth mapped to GL's
// -w..w.
void expect_world_point(const Captured& v, int band, int grid_row, float y) {
    // x is (band / 63 - 0.5) x 1.7, so band 0 is -0.85 and band 63 is +0.85. z goes through 2z -
    // 1: grid row 47 at z 0.85 comes out as 0.7.
    EXPECT_NEAR(v.x, (band / 63.0f - 0.5f) * 1.7f, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, 2.0f * (grid_row / 47.0f - 0.5f) * 1.7f - 1.0f, 1e-5f);
    EXPECT_EQ(v.w, 1.0f);
}

TEST_F(WaterfallGpuTest, GridRowsReadTheRingBackwardsFromTheHead) {
    fill_history();
    // Heads 0 and 47 test the wrap at both ends of the ring.
    for (int head : {0, 5, 47}) {
        SCOPED_TRACE(testing::Message() << "head " << head);
        WaterfallCallback cb = callback(static_cast<std::uint64_t>(head));
        for (std::uint32_t g = 0; g < 47; ++g) cb.row_order.push_back(g);
        const auto fill =
            capture(cb, WaterfallProgram::Fill, GL_TRIANGLES, kWaterfallFillVertices, 47);
        // 378 vertices per strip: v / 6 + dx reaches band 63, so there are 63 cells of 6 vertices.
        ASSERT_EQ(fill.size(), 378u * 47);
        // Each cell is two triangles, (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1), as band and row
        // offsets.
        const int dx[6] = {0, 1, 1, 0, 1, 0}, dy[6] = {0, 0, 1, 0, 1, 1};
        for (int inst = 0; inst < 47; ++inst) {
            for (int v = 0; v < kWaterfallFillVertices; ++v) {
                // The order is 0..46 here, so instance inst joins grid rows inst and inst + 1.
                const int band = v / 6 + dx[v % 6], g = inst + dy[v % 6];
                const float h = texel_value(ring_of(head, g), band);
                SCOPED_TRACE(testing::Message() << "strip " << inst << " vertex " << v);
                expect_world_point(fill[inst * kWaterfallFillVertices + v], band, g, h * 0.55f);
                if (HasFailure()) return;
            }
        }
        // Grid row 0 (the newest) is the row written last.
        EXPECT_NEAR(fill[0].y, texel_value(head == 0 ? 47 : head - 1, 0) * 0.55f, 1e-6f);

        // A line runs along one grid row, lifted toward the camera.
        cb.row_order = {3};
        // 126 vertices: 63 segments of 2 along one grid row. z is pulled 0.0005 world units toward
        // the camera before the 2z - 1 remap.
        const auto line = capture(cb, WaterfallProgram::Line, GL_LINES, kWaterfallLineVertices, 1);
        ASSERT_EQ(line.size(), 126u);
        for (int v = 0; v < kWaterfallLineVertices; ++v) {
            const int band = v / 2 + v % 2;
            EXPECT_NEAR(line[v].y, texel_value(ring_of(head, 3), band) * 0.55f, 1e-6f) << v;
            EXPECT_NEAR(line[v].z, 2.0f * ((3 / 47.0f - 0.5f) * 1.7f - 0.0005f) - 1.0f, 1e-5f);
        }
    }
}

TEST_F(WaterfallGpuTest, WallStandsUnderTheBandWithItsTwoAlphas) {
    fill_history();
    const int band = 10, head = 7;
    WaterfallCallback cb = callback(head, band);
    // One quad of 6 vertices per interval between the 48 grid rows.
    const auto wall = capture(cb, WaterfallProgram::Wall, GL_TRIANGLES, 6 * 47, 1);
    ASSERT_EQ(wall.size(), 6u * 47);
    const Vec3 accent = waterfall_linear(theme.plot_trace.r, theme.plot_trace.g, theme.plot_trace.b,
                                         theme.plot_trace.a);
    const int row_offset[6] = {0, 1, 1, 0, 1, 0};
    const bool top[6] = {false, false, true, false, true, true};
    for (int v = 0; v < 6 * 47; ++v) {
        SCOPED_TRACE(v);
        const int row = v / 6 + row_offset[v % 6];
        const float h = texel_value(ring_of(head, row), band);
        // The top vertices stand 0.015 above the surface at the highlighted band, and the bottom
        // ones sit on the floor. Alpha is 0.60 at the top and 0.14 at the bottom.
        expect_world_point(wall[v], band, row, top[v % 6] ? h * 0.55f + 0.015f : 0.0f);
        EXPECT_NEAR(wall[v].alpha, top[v % 6] ? 0.60f : 0.14f, 1e-6f);
        // The wall takes the plot trace colour, the one stored in the uniforms' accent slot.
        EXPECT_NEAR(wall[v].r, accent[0], 1e-6f);
        EXPECT_NEAR(wall[v].g, accent[1], 1e-6f);
        EXPECT_NEAR(wall[v].b, accent[2], 1e-6f);
        if (HasFailure()) return;
    }
}

TEST_F(WaterfallGpuTest, ClearAndNewRowsInOneFrameLeaveOnlyTheNewRows) {
    fill_history();
    // With head 9, grid row 0 is ring row 8 and grid row 1 is ring row 7, so only those two rows
    // show height.
    WaterfallCallback cb = callback(9);
    cb.clear_history = true;
    for (auto [ring_row, level] : {std::pair{7u, 0.9f}, std::pair{8u, 0.8f}}) {
        WaterfallRow& row = cb.pending_rows.push();
        row.ring_row = ring_row;
        row.levels.fill(level);
    }
    for (std::uint32_t g = 0; g < 47; ++g) cb.row_order.push_back(g);
    const auto fill = capture(cb, WaterfallProgram::Fill, GL_TRIANGLES, kWaterfallFillVertices, 47);
    ASSERT_EQ(fill.size(), 378u * 47);
    const int dy[6] = {0, 0, 1, 0, 1, 1};
    for (int inst = 0; inst < 47; ++inst) {
        for (int v = 0; v < kWaterfallFillVertices; ++v) {
            const int g = inst + dy[v % 6];
            // Head 9: grid row 0 is ring row 8, grid row 1 ring row 7.
            const float h = g == 0 ? 0.8f : g == 1 ? 0.9f : 0.0f;
            ASSERT_NEAR(fill[inst * kWaterfallFillVertices + v].y, h * 0.55f, 1e-6f)
                << "strip " << inst << " vertex " << v;
        }
    }
}

TEST_F(WaterfallGpuTest, ObjectsAreMadeOnceWhenTheTargetFormatIsKnown) {
    ResourceStore bare;
    WaterfallCallback cb = callback(0);
    cb.clear_history = true;
    cb.pending_rows.push().ring_row = 3;
    cb.row_order = {0};
    // A store without a ColorTargetFormat gets no resources and reports 0 bytes.
    EXPECT_EQ(waterfall_prepare(cb, bare), 0u);
    EXPECT_EQ(bare.get<WaterfallResources>(), nullptr);

    // Clear, one row, the uniforms and the order.
    EXPECT_EQ(waterfall_prepare(cb, store), 12288u + 256u + 224u + 192u);
    const auto* res = store.get<WaterfallResources>();
    ASSERT_NE(res, nullptr);
    const WaterfallResources* first = res;
    const GLuint texture = res->history_texture;
    EXPECT_TRUE(glIsTexture(texture));
    for (GLuint p : res->programs) EXPECT_TRUE(glIsProgram(p));

    // A row outside the ring is not sent.
    cb.clear_history = false;
    // The ring still holds ring row 3, which is sent again, plus ring row 48, which is skipped. So
    // only one row's 256 bytes count.
    cb.pending_rows.push().ring_row = 48;
    EXPECT_EQ(waterfall_prepare(cb, store), 256u + 224u + 192u);
    // The same object and texture show the resources are made only once.
    EXPECT_EQ(store.get<WaterfallResources>(), first);
    EXPECT_EQ(first->history_texture, texture);

    using GetObjectLabelFn = void (*)(GLenum, GLuint, GLsizei, GLsizei*, GLchar*);
    const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Labels exist only with KHR_debug, so the label checks skip without it.
    if (!ext || !std::strstr(ext, "GL_KHR_debug")) GTEST_SKIP() << "no KHR_debug: no labels";
    const auto get_label =
        reinterpret_cast<GetObjectLabelFn>(eglGetProcAddress("glGetObjectLabelKHR"));
    ASSERT_NE(get_label, nullptr);
    struct Label {
        GLenum kind;
        GLuint name;
        const char* text;
    };
    // All three programs share one label, so the first one stands for them.
    const Label labels[] = {
        {GL_TEXTURE, res->history_texture, "ostrel-waterfall-history"},
        {GL_BUFFER_KHR, res->uniform_buffer, "ostrel-waterfall-uniforms"},
        {GL_BUFFER_KHR, res->order_buffer, "ostrel-waterfall-order"},
        {GL_PROGRAM_KHR, res->programs[0], "ostrel-waterfall-pipeline"},
    };
    for (const Label& l : labels) {
        char text[64] = {};
        get_label(l.kind, l.name, sizeof text, nullptr, text);
        EXPECT_STREQ(text, l.text);
    }
}

// Whole frames through the window renderer.
class WaterfallFrameTest : public WaterfallGpuTest {
  protected:
    // The offscreen canvas is 128 x 64 pixels; the rects below are given in points.
    static constexpr std::uint32_t kW = 128, kH = 64;

    void SetUp() override {
        WaterfallGpuTest::SetUp();
        ctx = ui_context_new();
    }
    void TearDown() override { ui_context_free(ctx); }

    // The history once, on the first frame, as the panel would send it.
    WaterfallCallback surface(ImVec2 size, bool first) {
        // Default settings with the wall on and band 40 highlighted; the order comes from the real
        // camera's eye.
        WaterfallSettings s;
        s.wall = true;
        const WaterfallCamera cam = waterfall_camera(s, size.x, size.y);
        WaterfallCallback cb;
        cb.uniforms = waterfall_uniforms(cam.mvp, 0, 40, theme, kWaterfallHeightScale);
        cb.row_order = waterfall_draw_order(47, cam.eye);
        cb.wall_segments = 47;
        cb.clear_history = first;
        // The first frame clears and sends 16 rows at ring rows 0, 3, ..., 45. A later frame sends
        // none and relies on the history left in the same store.
        for (int r = 0; first && r < 16; ++r) {
            WaterfallRow& row = cb.pending_rows.push();
            row.ring_row = static_cast<std::uint32_t>(r * 3);
            for (int b = 0; b < kBands; ++b) row.levels[b] = 0.5f + 0.4f * std::sin(b * 0.3f + r);
        }
        return cb;
    }

    // Runs a full UI pass with the callback on the foreground list, renders over black, and
    // returns RGBA bytes.
    std::vector<std::uint8_t> paint(ImRect rect, WaterfallCallback cb) {
        GuiInput input;
        input.screen_size = ImVec2(kW, kH);
        PaintCallback pc = waterfall_callback_new(rect, std::move(cb));
        PassOutput out = ui_run_pass(*ctx, std::move(input), [&](UiContext&) {
            ui_add_paint_callback(*ctx, ImGui::GetForegroundDrawList(), pc.min, pc.max, pc.hook);
        });
        window_renderer_render(*renderer, {0, 0, 0, 1}, kW, kH, out.pixels_per_point,
                               std::move(out.frame));
        return window_renderer_read_pixels(*renderer);
    }

    static const std::uint8_t* at(const std::vector<std::uint8_t>& px, std::uint32_t x,
                                  std::uint32_t y) {
        // Pixels are row-major, 4 bytes each.
        return &px[(std::size_t(y) * kW + x) * 4];
    }

    UiContext* ctx = nullptr;
};

TEST_F(WaterfallFrameTest, PanelHalfOutOfViewKeepsItsProportions) {
    // half_out runs from 96 to 160, past the 128-pixel canvas, so only its left half is visible.
    const ImRect inside({0, 0}, {64, 64}), half_out({96, 0}, {160, 64});
    const auto whole = paint(inside, surface(inside.GetSize(), true));
    const auto cut = paint(half_out, surface(half_out.GetSize(), false));
    int drawn = 0, differing = 0;
    for (std::uint32_t y = 0; y < kH; ++y) {
        // The left 32 columns of the whole panel must match columns 96..127 of the cut one within
        // 1 per channel. A camera fitted to the visible part would fail this.
        for (std::uint32_t x = 0; x < 32; ++x) {
            const std::uint8_t* a = at(whole, x, y);
            const std::uint8_t* b = at(cut, 96 + x, y);
            drawn += a[0] + a[1] + a[2] > 0;
            for (int k = 0; k < 3; ++k) differing += std::abs(a[k] - b[k]) > 1;
        }
        // Nothing spills left of the callback's rectangle.
        for (std::uint32_t x = 64; x < 96; ++x) ASSERT_EQ(at(cut, x, y)[1], 0) << x << "," << y;
    }
    // The surface must cover more than 200 pixels, so the comparison is not over an empty image.
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(differing, 0);
}

TEST_F(WaterfallFrameTest, LinearColoursAreEncodedAsSrgb) {
    const ImRect rect({0, 0}, {64, 64});
    WaterfallCallback cb = surface(rect.GetSize(), true);
    // The wall and highlight are off, so only the surface colours reach the pixels.
    cb.wall_segments = 0;
    cb.uniforms.params[3] = -1.0f;
    // Linear 0.2158605 is sRGB 128 everywhere the surface is drawn.
    for (Vec4* v : {&cb.uniforms.fog, &cb.uniforms.accent})
        (*v)[0] = (*v)[1] = (*v)[2] = 0.2158605f;
    for (Vec4& v : cb.uniforms.ramp) v[0] = v[1] = v[2] = 0.2158605f;
    const auto px = paint(rect, std::move(cb));
    int drawn = 0;
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const std::uint8_t* p = at(px, x, y);
            if (p[0] + p[1] + p[2] == 0) continue;
            ++drawn;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], 128, 1) << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 200);
}

}  // namespace
}  // namespace ostrel
