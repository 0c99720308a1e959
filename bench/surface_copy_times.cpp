/*
 * Times three ways of copying a frame's changed rectangles from the renderer's canvas onto the
 * window: the surface-copy draw, one blit per rectangle, and one blit of their bounding box. It
 * opens a private Xvfb and a plain window of the editor's default size, makes a renderer with the
 * AutoNoVsync present mode, and runs the editor frame by frame with a tone fed through processing
 * before each. After each measured frame copied onto the window in part, the three copies run in
 * rotating order, each timed in wall and process CPU time. The result holds the number of frames
 * measured and medians of rectangle count, area share and each copy's times.
 */
#include "bench/surface_copy_times.hpp"

#include <GLES3/gl3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/tone_feed.hpp"
#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/surface_copy.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace ostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Warm-up frames are rendered but never timed; of the next 600, only frames copied in part are
// measured.
constexpr int kWarmup = 50, kFrames = 600;
// The UI's clock advances 15 ms per frame whatever the wall time.
constexpr double kFrameSeconds = 0.015;

// Drops every parameter edit and grants every resize, so the editor's frames change no parameter
// through it.
struct NullSetter final : fw::GuiContext {
    void begin_set_parameter(fw::Param&) override {}
    void set_parameter_normalized(fw::Param&, float) override {}
    void end_set_parameter(fw::Param&) override {}
    bool request_resize() override { return true; }
};

// CPU time of all the process's threads in milliseconds, so work on other threads counts too.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timed {
    std::vector<double> wall, cpu;
    // glFinish before starts the timing with no earlier GL work pending; after, it makes the
    // timing include the copy's queued work.
    void run(const std::function<void()>& copy) {
        glFinish();
        const auto start = Clock::now();
        const double cpu0 = process_cpu_ms();
        copy();
        glFinish();
        cpu.push_back(process_cpu_ms() - cpu0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
};

// Takes the upper middle of an even count, e.g. {1,2,3,4} gives 3; 0 when empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void blit(const PixelRect& c, std::uint32_t height) {
    // PixelRect rows count from the top and GL's from the bottom: with height 600, a rectangle at
    // y 10 of height 20 maps to rows 570 to 590, at the same place in source and destination.
    const GLint y0 = static_cast<GLint>(height) - (c.y + c.height);
    glBlitFramebuffer(c.x, y0, c.x + c.width, y0 + c.height, c.x, y0, c.x + c.width, y0 + c.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void bind_for_blits(const WindowRenderer& r) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.canvas.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Smallest rectangle covering them all, e.g. (0,0,10,10) and (20,5,5,5) give (0,0,25,10).
PixelRect bounds(const std::vector<PixelRect>& rects) {
    std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const PixelRect& c : rects) {
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x + c.width), y1 = std::max(y1, c.y + c.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The editor's frames on `x`, with the copies timed after each.
Result<SurfaceCopyTimes, std::string> time_copies(WindowRenderer& r) {
    constexpr auto kWidth = kEditorDefaultSize.first, kHeight = kEditorDefaultSize.second;
    PluginObject object = plugin_default();
    plugin_initialize(object, {2, 2, {}, {}}, {float(kToneRate), kToneBlock, kToneBlock});
    PendingSize pending;
    NullSetter setter;
    ToneFeed tone;
    UiContext* ui = ui_context_new();
    editor_open_hook(*ui, *object.params->editor_window, pending);
    Timed one_draw, blits, bounding;
    std::vector<double> rectangles, share;
    double t = 0;
    std::string failure;
    for (int i = 0; i < kWarmup + kFrames && failure.empty(); ++i) {
        // A failed feed ends the loop after this frame; a later failure in the same frame replaces
        // its message.
        if (!tone.feed(object)) failure = "process_block failed";
        GuiInput input;
        input.screen_size = ImVec2(float(kWidth), float(kHeight));
        input.time = (t += kFrameSeconds);
        input.predicted_dt = float(kFrameSeconds);
        const std::uint64_t painted = r.frames_painted, in_part = r.frames_copied_in_part;
        PassOutput out = ui_run_pass(*ui, std::move(input), [&](UiContext& c) {
            editor_frame(c, setter, *object.editor_state,
                         EditorFrameShared{*object.params->editor_window, pending, *object.params});
        });
        window_renderer_render(r, {0, 0, 0, 1}, kWidth, kHeight, out.pixels_per_point,
                               std::move(out.frame));
        // Every frame, warm-up included, must paint exactly once with no GL error.
        if (r.frames_painted != painted + 1 || glGetError() != GL_NO_ERROR)
            failure = "frame " + std::to_string(i) + " was not painted";
        if (i < kWarmup || r.frames_copied_in_part == in_part) continue;
        double area = 0;
        for (const PixelRect& c : r.copied_in_part) area += double(c.width) * c.height;
        rectangles.push_back(double(r.copied_in_part.size()));
        // Overlaps count twice: two 100×100 rectangles on a 1000×500 window would give 20000 /
        // 500000 = 0.04.
        share.push_back(area / (double(kWidth) * kHeight));
        auto draw = [&] {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            surface_copy_draw(r.surface_copy, r.canvas.color, kWidth, kHeight, r.copied_in_part);
        };
        auto each = [&] {
            bind_for_blits(r);
            for (const PixelRect& c : r.copied_in_part) blit(c, kHeight);
        };
        auto around = [&] {
            bind_for_blits(r);
            blit(bounds(r.copied_in_part), kHeight);
        };
        // In turns, so that none always runs first.
        Timed* timed[] = {&one_draw, &blits, &bounding};
        const std::function<void()> copies[] = {draw, each, around};
        // One index picks both the timer and its copy, so pairs stay matched: frame 0 runs draw,
        // each, around; frame 1 each, around, draw; frame 2 around, draw, each.
        for (int k = 0; k < 3; ++k) timed[(i + k) % 3]->run(copies[(i + k) % 3]);
        if (glGetError() != GL_NO_ERROR) failure = "a copy failed";
    }
    ui_context_free(ui);
    if (!failure.empty()) return Err{failure};
    // Failing here keeps the medians from being taken over no frames.
    if (rectangles.empty()) return Err{std::string("no frame was copied onto the window in part")};
    return SurfaceCopyTimes{int(rectangles.size()),
                            median(rectangles),
                            median(share),
                            {median(one_draw.wall), median(one_draw.cpu)},
                            {median(blits.wall), median(blits.cpu)},
                            {median(bounding.wall), median(bounding.cpu)}};
}

}  // namespace

Result<SurfaceCopyTimes, std::string> surface_copy_times() {
    auto x = start_xvfb();
    if (!x) return Err{x.error()};
    Display* d = XOpenDisplay(x.value().display.c_str());
    if (!d) {
        terminate(x.value().pid);
        return Err{"cannot open display " + x.value().display};
    }
    const int screen = DefaultScreen(d);
    const auto [width, height] = kEditorDefaultSize;
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(d, w);
    // Synced so the window exists on the server before the renderer uses it.
    XSync(d, False);
    Result<SurfaceCopyTimes, std::string> times = Err{std::string("no renderer")};
    {
        WindowGraphicsOptions graphics = editor_graphics_options();
        graphics.present_mode = PresentMode::AutoNoVsync;
        // The renderer's result goes out of scope at this block's end, before the window is
        // destroyed.
        auto renderer = window_renderer_new(X11Handles{d, w, screen}, graphics);
        if (!renderer)
            times = Err{"no renderer: " + renderer.error()};
        else
            times = time_copies(*renderer.value());
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    // The EGL display made on the connection outlives it: the connection
    // stays open until the program ends, with its X server.
    terminate(x.value().pid);
    return times;
}

}  // namespace ostrel::bench
