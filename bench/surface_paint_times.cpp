/*
 * Times the window renderer's frames onto a real X11 window. surface_paint_times starts a private
 * Xvfb, maps a window of the editor's default size, builds a renderer on it and hands it to
 * time_paints. Each pass of time_paints's loop feeds tone, runs the editor's GUI pass and times
 * the render with one of two Timed collectors, which take turns frame by frame. The renderer lives
 * in an inner scope, so it is gone before the window is destroyed and Xvfb is terminated.
 */
#include "bench/surface_paint_times.hpp"
#include "bench/median.hpp"
#include "bench/null_setter.hpp"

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

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace ostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// After the 50 warm-up frames, 600 are timed: i runs from 50 to 649, giving 300 frames to each
// turn.
constexpr int kWarmup = 50, kFrames = 600;
constexpr double kFrameSeconds = 0.015;

// CPU time of all the process's threads, in milliseconds; for example, 2 s and 500000000 ns give
// 2500 ms.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timed {
    std::vector<double> wall, cpu;
    void run(const std::function<void()>& paint) {
        // Finishing first keeps GPU work queued earlier out of this sample, and the second
        // glFinish brings this paint's GPU work into it.
        glFinish();
        const auto start = Clock::now();
        const double cpu0 = process_cpu_ms();
        paint();
        glFinish();
        cpu.push_back(process_cpu_ms() - cpu0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    PaintTime medians() const { return {median(wall), median(cpu)}; }
};

// The editor's frames on `r`, every other one painted whole. The X server
// takes each frame in before the next is timed, so that no paint waits for
// the last one's presentation.
Result<SurfacePaintTimes, std::string> time_paints(WindowRenderer& r, Display* d) {
    constexpr auto kWidth = kEditorDefaultSize.first, kHeight = kEditorDefaultSize.second;
    PluginObject object = plugin_default();
    plugin_initialize(object, {2, 2, {}, {}}, {float(kToneRate), kToneBlock, kToneBlock});
    PendingSize pending;
    NullSetter setter;
    ToneFeed tone;
    UiContext* ui = ui_context_new();
    editor_open_hook(*ui, *object.params->editor_window, pending);
    Timed in_part, whole;
    std::vector<double> rectangles, share;
    double t = 0;
    std::string failure;
    for (int i = 0; i < kWarmup + kFrames && failure.empty(); ++i) {
        if (!tone.feed(object)) failure = "process_block failed";
        GuiInput input;
        input.screen_size = ImVec2(float(kWidth), float(kHeight));
        input.time = (t += kFrameSeconds);
        input.predicted_dt = float(kFrameSeconds);
        PassOutput out = ui_run_pass(*ui, std::move(input), [&](UiContext& c) {
            editor_frame(c, setter, *object.editor_state,
                         EditorFrameShared{*object.params->editor_window, pending, *object.params});
        });
        // Odd frames are the whole turn: the renderer is told its pixels are lost before it
        // renders.
        const bool whole_turn = i % 2 == 1;
        if (whole_turn) window_renderer_pixels_lost(r);
        // Both counters are read before the render, so the check after it can tell whether this
        // frame was painted at all, and whether it was painted in part.
        const std::uint64_t painted = r.frames_painted, in_part_before = r.frames_painted_in_part;
        Timed& timed = whole_turn ? whole : in_part;
        timed.run([&] {
            window_renderer_render(r, {0, 0, 0, 1}, kWidth, kHeight, out.pixels_per_point,
                                   std::move(out.frame));
        });
        XSync(d, False);
        // A failure ends the loop at its next test, after the rest of this pass.
        if (r.frames_painted != painted + 1 || glGetError() != GL_NO_ERROR)
            failure = "frame " + std::to_string(i) + " was not painted";
        if (i < kWarmup) {
            // Samples are cleared after every warm-up frame, so only frames from kWarmup on
            // remain; the continue also keeps rectangle counts out.
            in_part.wall.clear(), in_part.cpu.clear(), whole.wall.clear(), whole.cpu.clear();
            continue;
        }
        // A frame in the in-part turn that was not painted in part still keeps its time, but it
        // adds no rectangle sample.
        if (whole_turn || r.frames_painted_in_part == in_part_before) continue;
        double area = 0;
        // For example, rectangles of 100 x 50 and 20 x 20 give an area of 5400 pixels.
        for (const PixelRect& c : r.painted_in_part) area += double(c.width) * c.height;
        rectangles.push_back(double(r.painted_in_part.size()));
        share.push_back(area / (double(kWidth) * kHeight));
    }
    // The context is freed on failure as well, before either return.
    ui_context_free(ui);
    if (!failure.empty()) return Err{failure};
    if (rectangles.empty()) return Err{std::string("no frame was painted onto the window in part")};
    return SurfacePaintTimes{int(rectangles.size()), median(rectangles), median(share),
                             in_part.medians(), whole.medians()};
}

}  // namespace

Result<SurfacePaintTimes, std::string> surface_paint_times() {
    auto x = start_xvfb();
    if (!x) return Err{x.error()};
    Display* d = XOpenDisplay(x.value().display.c_str());
    if (!d) {
        // Xvfb is stopped on this early return too.
        terminate(x.value().pid);
        return Err{"cannot open display " + x.value().display};
    }
    const int screen = DefaultScreen(d);
    const auto [width, height] = kEditorDefaultSize;
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(d, w);
    // The sync makes the window exist on the server before the renderer is built on it.
    XSync(d, False);
    Result<SurfacePaintTimes, std::string> times = Err{std::string("no renderer")};
    {
        WindowGraphicsOptions graphics = editor_graphics_options();
        graphics.present_mode = PresentMode::AutoNoVsync;
        auto renderer = window_renderer_new(X11Handles{d, w, screen}, graphics);
        if (!renderer)
            times = Err{"no renderer: " + renderer.error()};
        else
            times = time_paints(*renderer.value(), d);
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    // The EGL display made on the connection outlives it: the connection
    // stays open until the program ends, with its X server.
    terminate(x.value().pid);
    return times;
}

}  // namespace ostrel::bench
