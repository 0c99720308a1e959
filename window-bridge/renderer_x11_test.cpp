// The renderer on a real X11 window (run under Xvfb): a lost surface is made
// anew, the frame it was lost in paints nothing but still applies its texture
// frees, and the next frame paints.
#include <gtest/gtest.h>

#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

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

}  // namespace
}  // namespace ostrel
