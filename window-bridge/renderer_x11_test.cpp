// The renderer on a real X11 window (run under Xvfb): a lost surface is made
// anew, the frame it was lost in paints nothing but still applies its texture
// frees, and the next frame paints; a frame that changes little is painted in
// part, and yet the window shows the whole frame after anything that may
// have dropped the window's pixels, and the changed tiles it copies land
// pixel for pixel; a window past the GL's limits is left alone until it is
// back within them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ostrel {
namespace {

// One connection for the whole suite, never closed: the EGL display made on
// a connection outlives it, and a new connection at the same address would
// find that stale display again.
Display* test_display() {
    static Display* const d = XOpenDisplay(nullptr);
    return d;
}

TEST(RendererX11, LostSurfaceIsRecreatedAndFreesStillApply) {
    Display* d = test_display();
    ASSERT_NE(d, nullptr) << "needs an X server (run under xvfb-run)";
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    {
        auto r = window_renderer_new(X11Handles{d, w, screen}, WindowGraphicsOptions{});
        ASSERT_TRUE(r.ok()) << r.error();
        WindowRenderer& renderer = *r.value();
        UiContext* ctx = ui_context_new();
        auto frame = [&] {
            GuiInput input;
            input.screen_size = ImVec2(64, 48);
            PassOutput out = ui_run_pass(*ctx, std::move(input), [](UiContext&) {
                ImGui::GetForegroundDrawList()->AddRectFilled({0, 0}, {8, 8}, IM_COL32_WHITE);
            });
            window_renderer_render(renderer, {0, 0, 0, 1}, 64, 48, 1.0f, std::move(out.frame));
        };
        const std::uint64_t id = texture_register(ctx->textures, ColorImage{1, 1, {1, 2, 3, 4}});
        frame();
        ASSERT_EQ(renderer.frames_painted, 1u);
        ASSERT_TRUE(renderer.textures.contains(id));

        renderer.surface_lost = true;
        texture_free(ctx->textures, id);
        frame();
        EXPECT_EQ(renderer.frames_painted, 1u);  // skipped
        EXPECT_FALSE(renderer.textures.contains(id));
        EXPECT_FALSE(renderer.surface_lost);
        EXPECT_NE(renderer.surface, nullptr);

        frame();
        EXPECT_EQ(renderer.frames_painted, 2u);
        ui_context_free(ctx);
    }
    XDestroyWindow(d, w);
    XSync(d, False);
}

TEST(RendererX11, WindowKeepsItsPixelsSoAFrameIsPaintedInPart) {
    constexpr int kW = 128, kH = 96;
    Display* d = test_display();
    ASSERT_NE(d, nullptr) << "needs an X server (run under xvfb-run)";
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kW, kH, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    {
        WindowGraphicsOptions options;
        options.dithering = false;
        auto r = window_renderer_new(X11Handles{d, w, screen}, options);
        ASSERT_TRUE(r.ok()) << r.error();
        WindowRenderer& renderer = *r.value();
        UiContext* ctx = ui_context_new();
        auto frame = [&](float red_y) {
            GuiInput input;
            input.screen_size = ImVec2(kW, kH);
            PassOutput out = ui_run_pass(*ctx, std::move(input), [&](UiContext&) {
                ImDrawList* dl = ImGui::GetForegroundDrawList();
                dl->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(128, 128, 128, 255));
                dl->AddRectFilled({100, 8}, {120, 24}, IM_COL32(0, 255, 0, 255));
                dl->AddRectFilled({8, red_y}, {24, red_y + 16}, IM_COL32(255, 0, 0, 255));
            });
            window_renderer_render(renderer, {0, 0, 0, 1}, kW, kH, 1.0f, std::move(out.frame));
            XSync(d, False);
        };
        // The second frame is still painted onto the surface whole (the
        // first on a surface may have missed it); the third, on a surface
        // that keeps its pixels, paints only the tiles that changed there.
        // Elsewhere the renderer's own target keeps them from the first.
        frame(8);
        frame(60);
        frame(66);
        EXPECT_EQ(renderer.frames_painted_in_part, renderer.preserved ? 1u : 2u);
        XImage* image = XGetImage(d, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 110, 16) & 0xffffff, 0x00ff00u);  // kept from the first frame
        EXPECT_EQ(XGetPixel(image, 16, 78) & 0xffffff, 0xff0000u);   // moved
        for (const int y : {16, 62})                                 // where it was
            EXPECT_EQ(XGetPixel(image, 16, y) & 0xffffff, 0x808080u) << y;
        XDestroyImage(image);
        ui_context_free(ctx);
    }
    XDestroyWindow(d, w);
    XSync(d, False);
}

// A window on the test's own connection, with a renderer and a GUI context.
struct X11Window {
    Display* d = test_display();
    int screen = d ? DefaultScreen(d) : 0;
    Window w = 0;
    std::unique_ptr<WindowRenderer> renderer;
    UiContext* ctx = nullptr;

    X11Window(int width, int height) {
        if (!d) return;
        w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, 0);
        XMapWindow(d, w);
        XSync(d, False);
        WindowGraphicsOptions options;
        options.dithering = false;
        auto r = window_renderer_new(X11Handles{d, w, screen}, options);
        if (r.ok()) renderer = std::move(r).value();
        ctx = ui_context_new();
    }
    ~X11Window() {
        if (ctx) ui_context_free(ctx);
        renderer.reset();
        if (!d) return;
        XDestroyWindow(d, w);
        XSync(d, False);
    }
    void resize(int width, int height) const {
        XResizeWindow(d, w, width, height);
        XSync(d, False);
    }
};

// Runs `act` between the pass and its paint: the prepare step runs inside
// the renderer, after the pass and before any pixel is painted.
struct ActingHook : GpuPaintHook {
    std::function<void()> act;
    void prepare(const ScreenDescriptor&, ResourceStore&) override {
        if (act) std::exchange(act, nullptr)();
    }
    void finish_prepare(ResourceStore&) override {}
    void paint(const PaintInfo&, const ResourceStore&) override {}
};

constexpr unsigned kGrey = 0x808080u;

// A grey frame of width x height with a red square at `red_y`, painted.
void grey_frame(X11Window& x, int width, int height, float red_y,
                const std::shared_ptr<ActingHook>& hook = nullptr) {
    GuiInput input;
    input.screen_size = ImVec2(float(width), float(height));
    PassOutput out = ui_run_pass(*x.ctx, std::move(input), [&](UiContext&) {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        dl->AddRectFilled({0, 0}, {float(width), float(height)}, IM_COL32(128, 128, 128, 255));
        dl->AddRectFilled({8, red_y}, {24, red_y + 16}, IM_COL32(255, 0, 0, 255));
    });
    if (hook) out.frame.paint_callbacks.push_back({{0, 0}, {1, 1}, hook});
    window_renderer_render(*x.renderer, {0, 0, 0, 1}, std::uint32_t(width), std::uint32_t(height),
                           1.0f, std::move(out.frame));
    XSync(x.d, False);
}

// The first pixel that is not the frame's grey along the window's edges, in
// every row and at the top and bottom of every column; none when the whole
// frame is on screen.
std::optional<std::string> edge_not_grey(const X11Window& x, int width, int height) {
    XImage* image = XGetImage(x.d, x.w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return "no image of the window";
    std::optional<std::string> found;
    auto check = [&](int px, int py) {
        const unsigned long p = XGetPixel(image, px, py) & 0xffffff;
        if (!found && p != kGrey)
            found = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is #" +
                    std::to_string(p);
    };
    for (int y = 0; y < height; ++y) check(0, y), check(width - 1, y);
    for (int x0 = 0; x0 < width; ++x0) check(x0, 0), check(x0, height - 1);
    XDestroyImage(image);
    return found;
}

struct LostPixelsCase {
    const char* name;
    // What happens to the 160 x 120 window after its surface is made; the
    // window ends at the size given.
    std::function<void(X11Window&, const std::shared_ptr<ActingHook>&)> happen;
    int width, height;
};

class WindowPaintedWhole : public ::testing::TestWithParam<LostPixelsCase> {};

TEST_P(WindowPaintedWhole, AfterAnythingThatMayDropItsPixels) {
    const LostPixelsCase& c = GetParam();
    X11Window x(160, 120);
    ASSERT_NE(x.d, nullptr) << "needs an X server (run under xvfb-run)";
    ASSERT_NE(x.renderer, nullptr);
    auto hook = std::make_shared<ActingHook>();
    c.happen(x, hook);
    // Frames that differ only in the red square: after a new size the
    // frame and the one after it are painted whole, the last here in part,
    // and the window must still show the whole frame.
    grey_frame(x, c.width, c.height, 8);
    grey_frame(x, c.width, c.height, 60);
    grey_frame(x, c.width, c.height, 30);
    EXPECT_GT(x.renderer->frames_painted_in_part, 0u);
    EXPECT_EQ(edge_not_grey(x, c.width, c.height), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(RendererX11, WindowPaintedWhole,
                         ::testing::Values(
                             // The driver sized the surface's buffer when the surface was made;
                             // the first frame after a resize before any paint goes there.
                             LostPixelsCase{"resized_before_the_first_paint",
                                            [](X11Window& x, auto&) { x.resize(240, 200); }, 240,
                                            200},
                             LostPixelsCase{"resized_between_a_pass_and_its_paint",
                                            [](X11Window& x, const auto& hook) {
                                                grey_frame(x, 160, 120, 8);
                                                hook->act = [&x] { x.resize(240, 200); };
                                                grey_frame(x, 240, 200, 8, hook);
                                            },
                                            240, 200},
                             LostPixelsCase{"resized_several_times_within_one_frame",
                                            [](X11Window& x, const auto& hook) {
                                                grey_frame(x, 160, 120, 8);
                                                hook->act = [&x] {
                                                    x.resize(300, 220);
                                                    x.resize(100, 90);
                                                    x.resize(240, 200);
                                                };
                                                grey_frame(x, 240, 200, 8, hook);
                                            },
                                            240, 200},
                             LostPixelsCase{"made_smaller_after_a_paint",
                                            [](X11Window& x, auto&) {
                                                grey_frame(x, 160, 120, 8);
                                                x.resize(120, 100);
                                            },
                                            120, 100},
                             LostPixelsCase{"exposed_by_a_window_mapped_over_it_and_unmapped",
                                            [](X11Window& x, auto&) {
                                                grey_frame(x, 160, 120, 8);
                                                grey_frame(x, 160, 120, 30);
                                                const Window over = XCreateSimpleWindow(
                                                    x.d, RootWindow(x.d, x.screen), 0, 0, 160, 120,
                                                    0, 0, 0);
                                                XMapWindow(x.d, over);
                                                XSync(x.d, False);
                                                XUnmapWindow(x.d, over);
                                                XDestroyWindow(x.d, over);
                                                XSync(x.d, False);
                                            },
                                            160, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture in which every pixel differs from its neighbours, its red the
// column and its green the row, painted 1:1 over the whole window, with
// black squares at `squares`: a paint that lands a row or a column off, or
// misses part of a tile, shows.
void gradient_frame(X11Window& x, std::uint64_t texture, int width, int height,
                    const std::vector<ImVec2>& squares) {
    GuiInput input;
    input.screen_size = ImVec2(float(width), float(height));
    PassOutput out = ui_run_pass(*x.ctx, std::move(input), [&](UiContext&) {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        dl->AddImage(texture_im_id(texture), {0, 0}, {float(width), float(height)});
        for (const ImVec2 at : squares)
            dl->AddRectFilled(at, {at.x + 5, at.y + 7}, IM_COL32(0, 0, 0, 255));
    });
    window_renderer_render(*x.renderer, {0, 0, 0, 1}, std::uint32_t(width), std::uint32_t(height),
                           1.0f, std::move(out.frame));
    XSync(x.d, False);
}

unsigned gradient_pixel(int px, int py) { return unsigned(px) << 16 | unsigned(py) << 8 | 0x40u; }

TEST(RendererX11, APaintOfTheChangedTilesPutsEveryPixelWhereTheFrameHasIt) {
    constexpr int kW = 200, kH = 150;
    X11Window x(kW, kH);
    ASSERT_NE(x.d, nullptr) << "needs an X server (run under xvfb-run)";
    ASSERT_NE(x.renderer, nullptr);
    ColorImage picture{kW, kH, std::vector<std::uint8_t>(std::size_t(kW) * kH * 4)};
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            std::uint8_t* p = &picture.rgba[(std::size_t(py) * kW + px) * 4];
            p[0] = std::uint8_t(px), p[1] = std::uint8_t(py), p[2] = 0x40, p[3] = 255;
        }
    const std::uint64_t texture =
        texture_register(x.ctx->textures, std::move(picture), TextureFilter::Nearest);
    // Tiles apart from one another, at the window's edges and corners too,
    // and one square across four tiles.
    const std::vector<ImVec2> first = {{0, 0}, {90, 20}, {195, 143}, {13, 140}, {150, 60}};
    const std::vector<ImVec2> then = {{30, 3}, {29, 30}, {180, 100}, {195, 0}, {0, 120}};
    gradient_frame(x, texture, kW, kH, first);
    gradient_frame(x, texture, kW, kH, first);
    gradient_frame(x, texture, kW, kH, then);
    if (!x.renderer->preserved) GTEST_SKIP() << "the surface does not keep its pixels";
    ASSERT_EQ(x.renderer->frames_painted_in_part, 1u);
    ASSERT_GT(x.renderer->painted_in_part.size(), 4u);
    XImage* image = XGetImage(x.d, x.w, 0, 0, kW, kH, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto in_square = [&](int px, int py) {
        for (const ImVec2 at : then)
            if (px >= at.x && px < at.x + 5 && py >= at.y && py < at.y + 7) return true;
        return false;
    };
    int wrong = 0;
    ImVec2 first_wrong;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            const unsigned want = in_square(px, py) ? 0u : gradient_pixel(px, py);
            const unsigned long got = XGetPixel(image, px, py) & 0xffffff;
            if (got != want && wrong++ == 0) first_wrong = ImVec2(float(px), float(py));
        }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << "the first at (" << first_wrong.x << ", " << first_wrong.y << ")";
}

TEST(RendererX11, AWindowPastTheLimitsIsLeftAloneUntilItIsBackWithinThem) {
    X11Window x(160, 120);
    ASSERT_NE(x.d, nullptr) << "needs an X server (run under xvfb-run)";
    ASSERT_NE(x.renderer, nullptr);
    const std::uint32_t most = window_renderer_max_size(*x.renderer);
    ASSERT_GT(most, 0u);
    grey_frame(x, 160, 120, 8);
    const std::uint64_t painted = x.renderer->frames_painted;
    for (const int side : {32767, int(most) + 1}) {
        x.resize(side, side);
        grey_frame(x, side, side, 8);
        EXPECT_EQ(x.renderer->frames_painted, painted) << side;
    }
    x.resize(160, 120);
    grey_frame(x, 160, 120, 30);
    EXPECT_EQ(x.renderer->frames_painted, painted + 1);
    EXPECT_EQ(edge_not_grey(x, 160, 120), std::nullopt);
}

}  // namespace
}  // namespace ostrel
