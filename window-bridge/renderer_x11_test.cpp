// The renderer on a real X11 window (run under Xvfb): a lost surface is made
// anew, the frame it was lost in paints nothing but still applies its texture
// frees, and the next frame paints; the window keeps its pixels across a
// swap, so a frame that changes little is painted in part.
#include <gtest/gtest.h>

#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ostrel {
namespace {

TEST(RendererX11, LostSurfaceIsRecreatedAndFreesStillApply) {
    Display* d = XOpenDisplay(nullptr);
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
    XCloseDisplay(d);
}

TEST(RendererX11, WindowKeepsItsPixelsSoAFrameIsPaintedInPart) {
    constexpr int kW = 128, kH = 96;
    Display* d = XOpenDisplay(nullptr);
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
        EXPECT_TRUE(renderer.preserved);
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
        frame(8);
        frame(60);
        EXPECT_EQ(renderer.frames_painted_in_part, 1u);
        XImage* image = XGetImage(d, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 110, 16) & 0xffffff, 0x00ff00u);  // kept from the first frame
        EXPECT_EQ(XGetPixel(image, 16, 68) & 0xffffff, 0xff0000u);   // moved
        EXPECT_EQ(XGetPixel(image, 16, 16) & 0xffffff, 0x808080u);   // where it was
        XDestroyImage(image);
        ui_context_free(ctx);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

}  // namespace
}  // namespace ostrel
