// The renderer on a surfaceless EGL display: frames drawn into an offscreen
// framebuffer and read back.
#include "window-bridge/renderer.hpp"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "window-bridge/gui_pass.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// The framebuffer size in pixels; `paint` runs at 1 pixel per point, so draw-list coordinates are
// pixel coordinates, and `at` walks rows of kW * 4 bytes.
constexpr std::uint32_t kW = 64, kH = 48;

// One RGBA8 pixel as read back; the defaulted equality compares all four channels, so EXPECT_EQ
// can compare whole pixels.
struct Pixel {
    std::uint8_t r, g, b, a;
    friend bool operator==(Pixel, Pixel) = default;
};

// The channels are cast to int because std::uint8_t streams as a character, which would make
// failure messages unreadable.
std::ostream& operator<<(std::ostream& os, Pixel p) {
    return os << '(' << int(p.r) << ',' << int(p.g) << ',' << int(p.b) << ',' << int(p.a) << ')';
}

// Each test gets a fresh offscreen renderer and UI context. SetUp calls the virtual sample_count,
// so a subclass that overrides it gets its sample count into the options before the renderer is
// made.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowGraphicsOptions options;
        // Dithering is off so that the drawn colours come back exactly and can be compared byte
        // for byte.
        options.dithering = false;
        options.sample_count = sample_count();
        auto r = window_renderer_new(Offscreen{}, options);
        // If creation fails, the test stops here with the error, and `renderer` stays null.
        ASSERT_TRUE(r.ok()) << r.error();
        renderer = std::move(r).value();
        ctx = ui_context_new();
    }
    void TearDown() override { ui_context_free(ctx); }
    // The default of 0 still reaches paint callbacks as a count of 1 (see the test that expects
    // samples_seen == 1).
    virtual std::uint32_t sample_count() const { return 0; }

    // One pass at 1 pixel per point, painted over a black background.
    void paint(const std::function<void(ImDrawList*)>& draw) {
        GuiInput input;
        input.screen_size = ImVec2(kW, kH);
        // The draw goes on the foreground draw list, so it sits above anything else the pass
        // draws; `out` carries both the frame and the pass's pixels per point.
        PassOutput out = ui_run_pass(*ctx, std::move(input),
                                     [&](UiContext&) { draw(ImGui::GetForegroundDrawList()); });
        // The clear colour is opaque black, so every pixel left untouched reads back as kBlack (0,
        // 0, 0, 255).
        window_renderer_render(*renderer, {0, 0, 0, 1}, kW, kH, out.pixels_per_point,
                               std::move(out.frame));
        pixels = window_renderer_read_pixels(*renderer);
    }
    // Row-major with y counted down from the top, as in the draw list, at 4 bytes per pixel. For
    // example, (10, 10) is at byte (10 * 64 + 10) * 4 = 2600.
    Pixel at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * kW + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    std::unique_ptr<WindowRenderer> renderer;
    UiContext* ctx = nullptr;
    std::vector<std::uint8_t> pixels;
};

constexpr Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255};

// A filled rectangle from 8 to 24 covers pixels 8 to 23, so (23, 23) is red and (24, 24) is the
// background.
TEST_F(RendererTest, ClearsAndDrawsSolidRectangles) {
    paint([](ImDrawList* dl) { dl->AddRectFilled({8, 8}, {24, 24}, IM_COL32(255, 0, 0, 255)); });
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(23, 23), kRed);
    EXPECT_EQ(at(24, 24), kBlack);
    EXPECT_EQ(at(2, 40), kBlack);
}

// The clip rectangle {16, 8}–{32, 40} lets only pixels x 16..31 and y 8..39 through. The checks
// take each far corner inside, and then one pixel beyond each of the four edges.
TEST_F(RendererTest, ClipRectangleScissorsTheDraw) {
    paint([](ImDrawList* dl) {
        dl->PushClipRect({16, 8}, {32, 40});
        dl->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(0, 255, 0, 255));
        dl->PopClipRect();
    });
    EXPECT_EQ(at(16, 8), kGreen);
    EXPECT_EQ(at(31, 39), kGreen);
    EXPECT_EQ(at(15, 20), kBlack);
    EXPECT_EQ(at(32, 20), kBlack);
    EXPECT_EQ(at(20, 7), kBlack);
    EXPECT_EQ(at(20, 40), kBlack);
}

// Builds a w x h RGBA image filled with `p`; the byte count is taken in std::size_t before the
// multiply by 4.
ColorImage solid(std::uint32_t w, std::uint32_t h, Pixel p) {
    ColorImage img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = p.r;
        img.rgba[i + 1] = p.g;
        img.rgba[i + 2] = p.b;
        img.rgba[i + 3] = p.a;
    }
    return img;
}

// A 4 x 4 texture is stretched over 64 x 48, so each texel spans 16 x 12 pixels. For example,
// pixel (40, 30) samples texel (40 / 16, 30 / 12) = (2, 2).
TEST_F(RendererTest, PartialTextureUpdateChangesOnlyItsRegion) {
    const std::uint64_t id =
        texture_register(ctx->textures, solid(4, 4, kRed), TextureFilter::Nearest);
    auto quad = [&](ImDrawList* dl) { dl->AddImage(texture_im_id(id), {0, 0}, {kW, kH}); };
    paint(quad);
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(60, 44), kRed);

    texture_update(ctx->textures, id, 2, 2, solid(2, 2, kBlue), TextureFilter::Nearest);
    paint(quad);
    EXPECT_EQ(at(5, 5), kRed);     // texel (0, 0)
    EXPECT_EQ(at(60, 5), kRed);    // texel (3, 0)
    EXPECT_EQ(at(40, 30), kBlue);  // texel (2, 2)
    EXPECT_EQ(at(60, 44), kBlue);  // texel (3, 3)

    // A region reaching past the texture is dropped.
    texture_update(ctx->textures, id, 3, 3, solid(2, 2, kGreen), TextureFilter::Nearest);
    // The 2 x 2 region at (3, 3) would reach texel 4 of a 4-wide texture, so the whole update is
    // left out rather than clipped, and texel (3, 3) stays blue.
    paint(quad);
    EXPECT_EQ(at(60, 44), kBlue);
}

// The name given at registration labels the GL texture for graphics
// debuggers.
TEST_F(RendererTest, RegisteredNameLabelsTheTexture) {
    // The renderer keeps `object_label` null when the extension is absent, so the label cannot be
    // read back and the test is skipped.
    if (!renderer->object_label) GTEST_SKIP() << "the driver has no KHR_debug";
    const std::uint64_t id =
        texture_register(ctx->textures, solid(2, 2, kGreen), TextureFilter::Linear, "ostrel-test");
    paint([&](ImDrawList* dl) { dl->AddImage(texture_im_id(id), {0, 0}, {8, 8}); });
    using GetObjectLabelFn = void (*)(GLenum, GLuint, GLsizei, GLsizei*, GLchar*);
    const auto get_label =
        reinterpret_cast<GetObjectLabelFn>(eglGetProcAddress("glGetObjectLabelKHR"));
    ASSERT_NE(get_label, nullptr);
    // The label "ostrel-test" is 11 characters, which fits in 32; the buffer starts zeroed, and
    // the length out-parameter is not wanted.
    char label[32] = {};
    // The paint above made the renderer upload the texture, so its entry exists and holds the GL
    // name to query.
    get_label(GL_TEXTURE, renderer->textures.at(id).name, sizeof label, nullptr, label);
    EXPECT_STREQ(label, "ostrel-test");
}

TEST_F(RendererTest, FreedTextureIsReleasedAfterTheFrame) {
    const std::uint64_t id = texture_register(ctx->textures, solid(2, 2, kGreen));
    paint([&](ImDrawList* dl) { dl->AddImage(texture_im_id(id), {0, 0}, {8, 8}); });
    ASSERT_TRUE(renderer->textures.contains(id));
    // The free is recorded in the context and only reaches the renderer with the next frame.
    texture_free(ctx->textures, id);
    // The freeing frame still draws with it.
    paint([&](ImDrawList* dl) { dl->AddImage(texture_im_id(id), {0, 0}, {8, 8}); });
    EXPECT_EQ(at(4, 4), kGreen);
    EXPECT_FALSE(renderer->textures.contains(id));
}

// Records what the renderer handed it and clears its viewport to blue (or
// to the shade of blue given).
struct RecordingHook : GpuPaintHook {
    // The shade of blue that paint clears to; the partial-repaint test lowers it so the callback's
    // drawing changes while the frame does not.
    float blue = 1;
    std::vector<std::string> calls;
    bool saw_format_in_prepare = false;
    std::uint32_t samples_seen = 0;
    PaintInfo info;
    // The GL viewport as it was set when paint was called, kept for tests that check its y and
    // height.
    GLint gl_viewport[4] = {};

    void prepare(const ScreenDescriptor&, ResourceStore& res) override {
        calls.push_back("prepare");
        auto* f = res.get<ColorTargetFormat>();
        // This is true only if the colour target's format was already published on the first
        // prepare, and is GL_RGBA8.
        saw_format_in_prepare = f && f->internal_format == GL_RGBA8;
        if (auto* m = res.get<MultisampleState>()) samples_seen = m->count;
    }
    void finish_prepare(ResourceStore&) override { calls.push_back("finish"); }
    void paint(const PaintInfo& i, const ResourceStore&) override {
        calls.push_back("paint");
        info = i;
        glGetIntegerv(GL_VIEWPORT, gl_viewport);
        // Only x and width are compared, because GL counts the viewport's y from the bottom; see
        // the edge test.
        EXPECT_EQ(gl_viewport[0], i.viewport.x);
        EXPECT_EQ(gl_viewport[2], i.viewport.width);
        // Leave state behind that the GUI must not inherit.
        glDisable(GL_BLEND);
        glClearColor(0, 0, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(0);
        glBindVertexArray(0);
    }
};

TEST_F(RendererTest, PaintCallbackFindsTargetFormatOnFirstFrameAndGuiStateIsRestored) {
    auto hook = std::make_shared<RecordingHook>();
    paint([&](ImDrawList* dl) {
        ui_add_paint_callback(*ctx, dl, {8, 8}, {24, 20}, hook);
        dl->AddRectFilled({40, 8}, {48, 16}, IM_COL32(255, 0, 0, 128));
    });
    EXPECT_TRUE(hook->saw_format_in_prepare);
    // Options that asked for 0 samples show up to hooks as a count of 1.
    EXPECT_EQ(hook->samples_seen, 1u);
    EXPECT_EQ(hook->calls, (std::vector<std::string>{"prepare", "finish", "paint"}));
    EXPECT_EQ(hook->info.viewport.x, 8);
    EXPECT_EQ(hook->info.viewport.y, 8);
    // The callback rectangle {8, 8}–{24, 20} gives a 16 x 12 viewport at (8, 8).
    EXPECT_EQ(hook->info.viewport.width, 16);
    EXPECT_EQ(hook->info.viewport.height, 12);
    EXPECT_EQ(at(8, 8), kBlue);
    EXPECT_EQ(at(23, 19), kBlue);
    // One pixel past the right and bottom edges stays black, so the hook's full clear was limited
    // to its rectangle.
    EXPECT_EQ(at(24, 12), kBlack);
    EXPECT_EQ(at(12, 20), kBlack);
    // Drawn after the callback, blended again.
    const Pixel half = at(44, 12);
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_EQ(half.g, 0);
}

// A callback reaching past the framebuffer keeps its whole rectangle as the
// viewport (its drawing is not squashed); only the scissor is cut.
TEST_F(RendererTest, CallbackPastTheFramebufferEdgeKeepsItsWholeViewport) {
    struct Case {
        const char* edge;
        ImVec2 min, max;
        PixelRect clip;
    };
    // On the 64 x 48 target, the "right" rectangle 48..80 keeps its 32-wide viewport at x 48, but
    // the scissor is cut to 64 − 48 = 16. The "left" one at −16..16 is cut to 0..16, and the
    // "bottom" one at 32..64 is cut to 48 − 32 = 16 rows.
    const Case cases[] = {
        {"right", {48, 8}, {80, 40}, {48, 8, 16, 32}},
        {"left", {-16, 8}, {16, 40}, {0, 8, 16, 32}},
        {"bottom", {8, 32}, {40, 64}, {8, 32, 32, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        auto hook = std::make_shared<RecordingHook>();
        paint([&](ImDrawList* dl) { ui_add_paint_callback(*ctx, dl, c.min, c.max, hook); });
        const PixelRect& vp = hook->info.viewport;
        EXPECT_EQ(vp.x, static_cast<int>(c.min.x));
        EXPECT_EQ(vp.y, static_cast<int>(c.min.y));
        EXPECT_EQ(vp.width, 32);
        EXPECT_EQ(vp.height, 32);
        // GL's viewport origin is at the bottom: kH − max.y, for example 48 − 40 = 8 for "right"
        // and 48 − 64 = −16 for "bottom".
        EXPECT_EQ(hook->gl_viewport[1], static_cast<GLint>(kH) - static_cast<GLint>(c.max.y));
        EXPECT_EQ(hook->gl_viewport[3], 32);
        const PixelRect& sc = hook->info.clip;
        EXPECT_EQ(sc.x, c.clip.x);
        EXPECT_EQ(sc.y, c.clip.y);
        EXPECT_EQ(sc.width, c.clip.width);
        EXPECT_EQ(sc.height, c.clip.height);
        // Both corners of the cut scissor are painted, so the clipped part still gets the hook's
        // drawing.
        EXPECT_EQ(at(c.clip.x, c.clip.y), kBlue);
        EXPECT_EQ(at(c.clip.x + c.clip.width - 1, c.clip.y + c.clip.height - 1), kBlue);
    }
}

// A callback that knows it covers less than its rectangle draws (and is
// repainted) only there.
TEST_F(RendererTest, CallbackDrawsOnlyWithinItsReach) {
    auto hook = std::make_shared<RecordingHook>();
    paint([&](ImDrawList* dl) {
        // The reach {16, 16}–{32, 24} lies inside the 32 x 32 callback rectangle {8, 8}–{40, 40}.
        ui_add_paint_callback(*ctx, dl, {8, 8}, {40, 40}, hook,
                              std::pair{ImVec2(16, 16), ImVec2(32, 24)});
    });
    EXPECT_EQ(hook->info.viewport.width, 32);  // the drawing keeps its proportions
    EXPECT_EQ(at(16, 16), kBlue);
    EXPECT_EQ(at(31, 23), kBlue);
    // (12, 12) is inside the rectangle but outside the reach, so it stays black.
    EXPECT_EQ(at(12, 12), kBlack);
    EXPECT_EQ(at(20, 30), kBlack);
}

// Holds a GL texture and notes, when it goes, whether its context was still
// current to delete it.
struct ContextBoundObject {
    GLuint texture = 0;
    // The destructor writes through this pointer, so the flag must outlive the object.
    bool* deleted_in_context;
    explicit ContextBoundObject(bool* flag) : deleted_in_context(flag) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Moving zeroes the source's texture, so the moved-from temporary returns early in its
    // destructor and the texture is deleted only once.
    ContextBoundObject(ContextBoundObject&& o) noexcept
        : texture(std::exchange(o.texture, 0)), deleted_in_context(o.deleted_in_context) {}
    ~ContextBoundObject() {
        if (!texture) return;
        *deleted_in_context = eglGetCurrentContext() != EGL_NO_CONTEXT && glIsTexture(texture);
        glDeleteTextures(1, &texture);
    }
};

struct StoringHook : GpuPaintHook {
    bool* flag;
    explicit StoringHook(bool* f) : flag(f) {}
    void prepare(const ScreenDescriptor&, ResourceStore& res) override {
        // The resource is inserted on the first prepare only; later prepares find it already in
        // the store.
        if (!res.get<ContextBoundObject>()) res.insert(ContextBoundObject(flag));
    }
    void finish_prepare(ResourceStore&) override {}
    void paint(const PaintInfo&, const ResourceStore&) override {}
};

TEST_F(RendererTest, CallbackResourcesAreReleasedBeforeTheContext) {
    bool deleted_in_context = false;
    auto hook = std::make_shared<StoringHook>(&deleted_in_context);
    paint([&](ImDrawList* dl) { ui_add_paint_callback(*ctx, dl, {0, 0}, {8, 8}, hook); });
    ASSERT_NE(renderer->resources.get<ContextBoundObject>(), nullptr);
    // Dropping the renderer must destroy its stored resources while its context is still current
    // for the flag to become true.
    renderer.reset();
    EXPECT_TRUE(deleted_in_context);
}

// A pass that is not painted still runs its callbacks' prepare steps, with
// the pass's values published; nothing is painted.
TEST_F(RendererTest, UnpaintedPassPreparesItsCallbacks) {
    auto hook = std::make_shared<RecordingHook>();
    const std::vector<PaintCallback> callbacks{{{0, 0}, {8, 8}, hook}};
    // There is no frame here, only the callbacks, the size and 1 pixel per point; the prepare and
    // finish steps run, and paint does not.
    window_renderer_prepare_unpainted(*renderer, kW, kH, 1.0f, callbacks);
    EXPECT_EQ(hook->calls, (std::vector<std::string>{"prepare", "finish"}));
    EXPECT_TRUE(hook->saw_format_in_prepare);
    EXPECT_EQ(hook->samples_seen, 1u);
    EXPECT_EQ(renderer->frames_painted, 0u);
}

TEST_F(RendererTest, DrawListBeyond65536VerticesDrawsEveryQuad) {
    // 24 x 24 quads of 1 x 1 point, each drawn as many times as needed to
    // pass the 16-bit index range several times over.
    paint([](ImDrawList* dl) {
        // Each repetition adds 576 quads of 4 vertices, and 30 repetitions make 69120 vertices.
        // Only the last repetition is green, so any quad missing from a later batch would show
        // red.
        for (int rep = 0; rep < 30; ++rep) {
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const ImU32 c = rep == 29 ? IM_COL32(0, 255, 0, 255) : IM_COL32(255, 0, 0, 255);
                    dl->AddRectFilled(ImVec2(x * 2.0f, y * 2.0f),
                                      ImVec2(x * 2.0f + 1, y * 2.0f + 1), c);
                }
            }
        }
        EXPECT_GT(dl->VtxBuffer.Size, 65536);
    });
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) ASSERT_EQ(at(x * 2, y * 2), kGreen) << x << "," << y;
    }
    // The quads sit 2 pixels apart, so (1, 1) lies in a gap and must stay the background.
    EXPECT_EQ(at(1, 1), kBlack);
}

// Untextured and large opaque shapes take cheaper paths; the pixels must be
// those of the general path, which a frame without the white texel takes.
TEST_F(RendererTest, CheaperFillsPaintWhatTheGeneralPathPaints) {
    constexpr std::uint32_t kSide = 160;
    const std::uint64_t image = texture_register(ctx->textures, solid(2, 2, kRed));
    auto frame = [&](bool general) {
        GuiInput input;
        input.screen_size = ImVec2(kSide, kSide);
        PassOutput out = ui_run_pass(*ctx, std::move(input), [&](UiContext&) {
            ImDrawList* dl = ImGui::GetForegroundDrawList();
            // This is the font atlas's white texel. The image is sampled at that UV on its own red
            // texture, where it must not be treated as untextured.
            const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
            dl->AddRectFilled({0, 0}, {kSide, kSide}, IM_COL32(0, 0, 255, 128));
            dl->AddRectFilled({10, 10}, {150, 150}, IM_COL32(0, 200, 0, 255), 12.0f);
            dl->AddText({20, 20}, IM_COL32(255, 255, 255, 255), "Ostrel 0.6");
            // Another texture sampled where the atlas is white stays textured.
            dl->AddImage(texture_im_id(image), {40, 40}, {120, 120}, white, white);
            dl->AddRectFilled({60, 60}, {140, 140}, IM_COL32(255, 255, 255, 100));
            dl->AddLine({0, 150}, {160, 10}, IM_COL32(255, 255, 0, 200), 3.0f);
        });
        // Removing the white texel from the frame forces every shape onto the general path.
        if (general) out.frame.white_texel.reset();
        window_renderer_render(*renderer, {0, 0, 0, 1}, kSide, kSide, out.pixels_per_point,
                               std::move(out.frame));
        return window_renderer_read_pixels(*renderer);
    };
    // The pixels of this frame are not compared; both compared frames then use the same atlas.
    frame(false);  // bakes the font
    const std::vector<std::uint8_t> general = frame(true), cheaper = frame(false);
    ASSERT_EQ(general.size(), cheaper.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < general.size(); ++i) differ += general[i] != cheaper[i];
    EXPECT_EQ(differ, 0u);
    // Pixel (50, 50) lies in the image quad (40..120) but below the glaze (60..140), away from the
    // text and the line, so it must read the texture's red.
    const std::size_t red = (std::size_t(50) * kSide + 50) * 4;
    EXPECT_EQ(cheaper[red], 255);
    EXPECT_EQ(cheaper[red + 1], 0);
}

// What one frame of the partial-repaint sequence draws.
struct Scene {
    float x = 20;  // of the small rectangle
    const char* text = "-20.0 LUFS";
    ImU32 glaze = IM_COL32(255, 255, 255, 100);  // translucent over several tiles
    bool callback = false;                       // a paint callback over the middle
    float clip_right = 150;                      // of the clipped stripe
    std::optional<Pixel> texel;                  // written into the image's texel (1, 1)
};

// A frame of the sequence: what changes from the frame before.
struct SceneChange {
    const char* name;
    std::function<void(Scene&)> change;
};

// A partial repaint leaves every pixel as a full repaint paints it, frame
// after frame, whatever changed.
TEST_F(RendererTest, PartialRepaintPaintsWhatAFullRepaintPaints) {
    // This renderer has partial repaint off and is the reference. Both renderers get the same
    // frame each time, and the fixture's `renderer` is the one that repaints in part.
    constexpr std::uint32_t kSideW = 256, kSideH = 192;
    WindowGraphicsOptions full_options;
    full_options.dithering = false;
    full_options.partial_repaint = false;
    auto full = window_renderer_new(Offscreen{}, full_options);
    ASSERT_TRUE(full.ok()) << full.error();
    const std::uint64_t image =
        texture_register(ctx->textures, solid(4, 4, kRed), TextureFilter::Nearest);
    auto hook = std::make_shared<RecordingHook>();
    // The changes build on each other: `scene` carries each one into every later frame.
    const SceneChange changes[] = {
        {"first frame", [](Scene&) {}},
        {"nothing changed", [](Scene&) {}},
        {"a small rectangle moved", [](Scene& s) { s.x = 70; }},
        {"a text changed", [](Scene& s) { s.text = "-19.9 LUFS"; }},
        {"a translucent shape changed colour",
         [](Scene& s) { s.glaze = IM_COL32(0, 255, 255, 90); }},
        {"a paint callback appeared", [](Scene& s) { s.callback = true; }},
        // Its drawing may change with nothing else in the frame changing.
        {"the paint callback drew anew", [&](Scene&) { hook->blue = 0.5f; }},
        {"the paint callback went", [](Scene& s) { s.callback = false; }},
        {"a clip rectangle narrowed", [](Scene& s) { s.clip_right = 90; }},
        {"a texture's contents changed", [](Scene& s) { s.texel = kGreen; }},
        {"nothing changed again", [](Scene& s) { s.texel.reset(); }},
    };
    Scene scene;
    for (const SceneChange& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(scene);
        // A texel is written only while `texel` is set; the last step clears it, so that frame
        // uploads nothing.
        if (scene.texel)
            texture_update(ctx->textures, image, 1, 1, solid(1, 1, *scene.texel),
                           TextureFilter::Nearest);
        GuiInput input;
        input.screen_size = ImVec2(kSideW, kSideH);
        PassOutput out = ui_run_pass(*ctx, std::move(input), [&](UiContext&) {
            ImDrawList* dl = ImGui::GetForegroundDrawList();
            dl->AddRectFilled({0, 0}, {kSideW, kSideH}, IM_COL32(20, 24, 30, 255));
            dl->AddRectFilled({8, 8}, {152, 112}, IM_COL32(40, 50, 60, 255), 10.0f);
            dl->AddImage(texture_im_id(image), {100, 60}, {140, 100});
            dl->AddRectFilled({scene.x, 40}, {scene.x + 12, 52}, IM_COL32(255, 0, 0, 255));
            dl->AddText({12, 14}, IM_COL32(255, 255, 255, 255), scene.text);
            dl->AddRectFilled({30, 30}, {130, 90}, scene.glaze);
            if (scene.callback) ui_add_paint_callback(*ctx, dl, {50, 50}, {90, 80}, hook);
            dl->PushClipRect({10, 95}, {scene.clip_right, 110});
            dl->AddLine({0, 110}, {160, 95}, IM_COL32(255, 255, 0, 200), 3.0f);
            dl->PopClipRect();
        });
        // Rendering consumes the frame, so the reference renderer gets a copy and the tested one
        // the original.
        FrameOutput copy = out.frame;
        window_renderer_render(*full.value(), {0, 0, 0, 1}, kSideW, kSideH, out.pixels_per_point,
                               std::move(copy));
        window_renderer_render(*renderer, {0, 0, 0, 1}, kSideW, kSideH, out.pixels_per_point,
                               std::move(out.frame));
        const std::vector<std::uint8_t> want = window_renderer_read_pixels(*full.value());
        const std::vector<std::uint8_t> got = window_renderer_read_pixels(*renderer);
        ASSERT_EQ(got.size(), want.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
        EXPECT_EQ(differ, 0u);
    }
    // All but the first frame left tiles alone.
    EXPECT_EQ(renderer->frames_painted_in_part, std::size(changes) - 1);
    EXPECT_EQ(full.value()->frames_painted_in_part, 0u);
}

class MultisampleRendererTest : public RendererTest {
    // SetUp reads this override, so the fixture's renderer is made with 4 samples.
    std::uint32_t sample_count() const override { return 4; }
};

TEST_F(MultisampleRendererTest, DrawsThroughAResolvedFourSampleTarget) {
    auto hook = std::make_shared<RecordingHook>();
    paint([&](ImDrawList* dl) {
        dl->AddRectFilled({8, 8}, {24, 24}, IM_COL32(255, 0, 0, 255));
        ui_add_paint_callback(*ctx, dl, {40, 8}, {48, 16}, hook);
    });
    EXPECT_EQ(hook->samples_seen, 4u);
    // A four-sample renderer draws into a multisample target and resolves it before the readback.
    ASSERT_TRUE(renderer->msaa_target.has_value());
    EXPECT_EQ(at(12, 12), kRed);
    EXPECT_EQ(at(44, 12), kBlue);
    EXPECT_EQ(at(30, 30), kBlack);
}

}  // namespace
}  // namespace ostrel
