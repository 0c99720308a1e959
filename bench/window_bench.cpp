// bench_window: (1) editor frame time at the default editor size, the GUI pass
// with the editor's frame plus the render into an offscreen target on a
// surfaceless display, median and 99th percentile over 1000 frames, against
// the same loop painting an empty frame; (2) the whole program's CPU use over
// OSTREL_BENCH_SECONDS (default 30) with its window open under a private Xvfb
// and the dummy backend, beside the X server's own; (3) the start-up: exec to
// the first frame, and exec to exit for --help beside the loader's floor, a
// program that does nothing linked against the same libraries; (4) the
// resident memory while idle with the window open on the dummy backend
// (silence), sampled at the minutes OSTREL_BENCH_IDLE_MINUTES gives after
// the start (default "1,10"), beside the windowed reference program
// (bench/window_reference.cpp) left idle as long, both at once under their
// own Xvfb; (5) the program's CPU and voluntary context switches with its
// window open over JACK, fed a -20 dBFS tone and in silence (as bench_editor
// measures it), over OSTREL_BENCH_SECONDS; (6) the frame onto the window
// surface, per frame, with the editor fed a tone in a child of this
// program, painted in part as the renderer paints it beside the same frames
// painted whole. OSTREL_BENCH_PROGRAM names another ostrel to probe in (2) to
// (5) instead of the one built with this program, for a figure before and
// after a change. A failed run prints no figure and makes the program exit
// non-zero. The last line is --help's time over the floor's.
#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/idle_memory.hpp"
#include "bench/live_cpu.hpp"
#include "bench/null_setter.hpp"
#include "bench/run_context.hpp"
#include "bench/startup_figures.hpp"
#include "bench/surface_paint_times.hpp"
#include "bench/windowed_program.hpp"
#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace ostrel;

struct Stats {
    double median_ms, p99_ms;
};

// Fails when a frame was not painted: its time would be that of doing nothing.
Result<Stats, std::string> frame_times(WindowRenderer& r, UiContext& ui,
                                       const std::function<void(UiContext&)>& draw) {
    constexpr int kWarmup = 50, kFrames = 1000;
    constexpr auto kWidth = kEditorDefaultSize.first, kHeight = kEditorDefaultSize.second;
    std::vector<double> ms;
    double t = 0;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
        GuiInput input;
        input.screen_size = ImVec2(float(kWidth), float(kHeight));
        input.time = (t += 1.0 / 60.0);
        const std::uint64_t painted = r.frames_painted;
        const auto start = Clock::now();
        PassOutput out = ui_run_pass(ui, std::move(input), draw);
        window_renderer_render(r, {0, 0, 0, 1}, kWidth, kHeight, out.pixels_per_point,
                               std::move(out.frame));
        glFinish();
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (r.frames_painted != painted + 1 || glGetError() != GL_NO_ERROR)
            return Err{"frame " + std::to_string(i) + " was not painted"};
        if (i >= kWarmup) ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    return Stats{ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

struct CpuUse {
    double app_pct, xvfb_pct;
};

// The program's and the X server's CPU over `seconds`, start-up not counted.
// Fails when either ends before the span is over or the program does not exit
// cleanly when asked to.
Result<CpuUse, std::string> cpu_use(const std::string& ostrel, const fs::path& home, int seconds) {
    auto x = bench::start_xvfb();
    if (!x) return Err{x.error()};
    const pid_t xvfb = x.value().pid;
    const std::string log = (home / "stderr.txt").string();
    auto app = bench::spawn_program({ostrel, "--backend", "dummy"},
                                    bench::window_environment(x.value().display, home), log);
    if (!app) {
        bench::terminate(xvfb);
        return Err{app.error()};
    }
    const pid_t pid = app.value();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up is not counted
    const auto app0 = bench::process_cpu_seconds(pid), x0 = bench::process_cpu_seconds(xvfb);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto app1 = bench::process_cpu_seconds(pid), x1 = bench::process_cpu_seconds(xvfb);
    const std::optional<int> early = bench::ended(pid);
    const bool xvfb_ran = !bench::ended(xvfb);
    const int status = early ? *early : bench::terminate(pid);
    if (xvfb_ran) bench::terminate(xvfb);
    std::string failure;
    if (early)
        failure = "the program ended early";
    else if (!xvfb_ran)
        failure = "Xvfb ended early";
    else if (!app0 || !app1 || !x0 || !x1)
        failure = "the processes' CPU times could not be read";
    else if (!bench::exited_cleanly(status))
        failure = "the program failed";
    if (!failure.empty())
        return Err{failure + " (" + bench::describe_wait_status(status) +
                   "); its standard error:\n" + bench::file_tail(log)};
    return CpuUse{100.0 * (app1.value() - app0.value()) / seconds,
                  100.0 * (x1.value() - x0.value()) / seconds};
}

Result<std::pair<Stats, Stats>, std::string> editor_and_empty_frames() {
    WindowGraphicsOptions graphics = editor_graphics_options();
    graphics.present_mode = PresentMode::AutoNoVsync;
    auto renderer = window_renderer_new(Offscreen{}, graphics);
    if (!renderer) return Err{"no renderer: " + renderer.error()};
    PluginObject object = plugin_default();
    PendingSize pending;
    bench::NullSetter setter;
    UiContext* ui = ui_context_new();
    editor_open_hook(*ui, *object.params->editor_window, pending);
    const auto editor = frame_times(*renderer.value(), *ui, [&](UiContext& c) {
        editor_frame(c, setter, *object.editor_state,
                     EditorFrameShared{*object.params->editor_window, pending, *object.params});
    });
    const auto empty = frame_times(*renderer.value(), *ui, [](UiContext&) {});
    ui_context_free(ui);
    if (!editor) return Err{"editor frame: " + editor.error()};
    if (!empty) return Err{"empty frame: " + empty.error()};
    return std::pair{editor.value(), empty.value()};
}

// Ostrel and the windowed reference idle at once; prints their samples.
bool print_idle_memory(const std::string& ostrel, const fs::path& home,
                       const bench::IdleMinutes& at) {
    const auto [width, height] = kEditorDefaultSize;
    const auto samples = bench::idle_memory(
        {bench::ostrel_windowed(ostrel, home, {"--backend", "dummy"}, true),
         bench::reference_windowed(WINDOW_REFERENCE_BIN, home, int(width), int(height))},
        at);
    if (!samples) {
        std::fprintf(stderr, "bench_window: idle memory: %s\n", samples.error().c_str());
        return false;
    }
    const bench::IdleSamples& o = samples.value()[0];
    const bench::IdleSamples& r = samples.value()[1];
    std::printf(
        "idle resident memory, window open, dummy backend (silence), at %g and %g min: "
        "ostrel %.1f MiB and %.1f MiB, %+.2f MiB/min; windowed reference %.1f MiB and %.1f MiB, "
        "%+.2f MiB/min\n",
        at.first, at.second, o.first_mib, o.second_mib, o.growth_mib_per_minute(at), r.first_mib,
        r.second_mib, r.growth_mib_per_minute(at));
    return true;
}

// The program's CPU over JACK with its window open, with a tone and in
// silence; prints both.
bool print_live_cpu(const std::string& ostrel, const fs::path& home, int seconds) {
    using bench::LiveInput;
    bool ok = true;
    for (const LiveInput input : {LiveInput::Tone, LiveInput::Silence}) {
        const char* what =
            input == LiveInput::Tone ? "-20 dBFS tone over JACK" : "silence over JACK";
        const auto cpu = bench::live_cpu_use({ostrel, OSTREL_TONE_BIN, home, seconds, std::nullopt,
                                              input, bench::LiveSight::Visible});
        if (!cpu) {
            std::fprintf(stderr, "bench_window: cpu with %s: %s\n", what, cpu.error().c_str());
            ok = false;
            continue;
        }
        std::printf(
            "cpu over %d s, window open, %s: ostrel %.1f %% (%.0f voluntary context switches/s), "
            "Xvfb %.1f %%, jackd and tone %.1f %%\n",
            seconds, what, cpu.value().app_pct, cpu.value().app_switches_per_s,
            cpu.value().xvfb_pct, cpu.value().jack_pct);
    }
    return ok;
}

int paint_times_into(const char* path) {
    const auto times = bench::surface_paint_times();
    if (!times) {
        std::fprintf(stderr, "bench_window: %s\n", times.error().c_str());
        return 1;
    }
    const bench::SurfacePaintTimes& t = times.value();
    std::ofstream out(path);
    out << t.frames << ' ' << t.rectangles << ' ' << t.share;
    for (const bench::PaintTime* c : {&t.in_part, &t.whole})
        out << ' ' << c->wall_ms << ' ' << c->cpu_ms;
    out << '\n';
    return 0;
}

// The frame onto the window surface, timed in a child of this program: its
// X11 window and EGL display stay apart from the rest of the run.
bool print_paint_times(const fs::path& home) {
    const std::string result = (home / "paint-times.txt").string(),
                      log = (home / "paint-times.log").string();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto pid = bench::spawn_program({self, "--paint-times", result},
                                    bench::environment_with({"LIBGL_ALWAYS_SOFTWARE=1"}), log);
    if (!pid) {
        std::fprintf(stderr, "bench_window: paint: %s\n", pid.error().c_str());
        return false;
    }
    const int status = bench::wait_for(pid.value());
    bench::SurfacePaintTimes t;
    std::ifstream in(result);
    in >> t.frames >> t.rectangles >> t.share;
    for (bench::PaintTime* c : {&t.in_part, &t.whole})
        if (!(in >> c->wall_ms >> c->cpu_ms) || !(c->wall_ms > 0)) in.setstate(std::ios::failbit);
    if (!bench::exited_cleanly(status) || !in) {
        std::fprintf(stderr, "bench_window: the paint's timing failed (%s):\n%s\n",
                     bench::describe_wait_status(status).c_str(), bench::file_tail(log).c_str());
        return false;
    }
    std::printf(
        "frame onto the window surface %ux%u (editor with a -20 dBFS tone, llvmpipe, %d frames "
        "painted in part, median %.0f rectangles covering %.1f %% of the window): in part, in "
        "place, median %.3f ms (process CPU %.3f ms); whole median %.3f ms (process CPU %.3f ms); "
        "in part's process CPU over whole's %.2f\n",
        kEditorDefaultSize.first, kEditorDefaultSize.second, t.frames, t.rectangles, 100 * t.share,
        t.in_part.wall_ms, t.in_part.cpu_ms, t.whole.wall_ms, t.whole.cpu_ms,
        t.in_part.cpu_ms / t.whole.cpu_ms);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--paint-times") return paint_times_into(argv[2]);
    ostrel::bench::print_run_context("the window through Mesa's software renderer");
    const char* secs = std::getenv("OSTREL_BENCH_SECONDS");
    const int seconds = secs ? std::atoi(secs) : 30;
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_window: OSTREL_BENCH_SECONDS is not a positive number\n");
        return 1;
    }
    const char* minutes = std::getenv("OSTREL_BENCH_IDLE_MINUTES");
    const auto idle_at = bench::parse_idle_minutes(minutes ? minutes : "1,10");
    if (!idle_at) {
        std::fprintf(stderr, "bench_window: OSTREL_BENCH_IDLE_MINUTES: %s\n",
                     idle_at.error().c_str());
        return 1;
    }
    const char* probed = std::getenv("OSTREL_BENCH_PROGRAM");
    const std::string ostrel = probed && *probed ? probed : OSTREL_BIN;
    std::printf("program probed: %s\n", ostrel.c_str());
    const fs::path home =
        fs::temp_directory_path() / ("ostrel-bench-window-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    const auto frames = editor_and_empty_frames();
    const auto cpu = cpu_use(ostrel, home, seconds);
    const auto startup = bench::startup_figures(ostrel, LOADER_FLOOR_BIN, home.string(), 11);
    int status = 0;
    if (cpu) {
        std::printf("cpu over %d s, window open, dummy backend: ostrel %.1f %%, Xvfb %.1f %%\n",
                    seconds, cpu.value().app_pct, cpu.value().xvfb_pct);
    } else {
        std::fprintf(stderr, "bench_window: cpu: %s\n", cpu.error().c_str());
        status = 1;
    }
    if (frames) {
        const auto& [editor, empty] = frames.value();
        std::printf(
            "frame %ux%u (pass + render, llvmpipe): editor median %.3f ms p99 %.3f ms; "
            "empty frame median %.3f ms p99 %.3f ms; ratio %.2f\n",
            kEditorDefaultSize.first, kEditorDefaultSize.second, editor.median_ms, editor.p99_ms,
            empty.median_ms, empty.p99_ms, editor.median_ms / empty.median_ms);
    } else {
        std::fprintf(stderr, "bench_window: %s\n", frames.error().c_str());
        status = 1;
    }
    std::fflush(stdout);
    if (!print_paint_times(home)) status = 1;
    if (!print_live_cpu(ostrel, home, seconds)) status = 1;
    std::fflush(stdout);
    if (!print_idle_memory(ostrel, home, idle_at.value())) status = 1;
    if (startup) {
        const bench::StartupFigures& s = startup.value();
        std::printf(
            "start-up, medians of 11 interleaved runs: exec to the first frame's pass %.1f ms; "
            "exec to exit, ostrel --help %.1f ms, loader floor (nothing, same "
            "libraries) %.1f ms\n",
            s.first_frame_ms, s.help_ms, s.floor_ms);
        if (s.first_paint_ms)
            std::printf("start-up, median: exec to the first frame on screen %.1f ms\n",
                        *s.first_paint_ms);
        else
            std::printf("start-up: this build does not log its first frame on screen\n");
        std::printf("ostrel --help vs the loader floor: %.2f\n", s.help_ms / s.floor_ms);
    } else {
        std::fprintf(stderr, "bench_window: start-up: %s\n", startup.error().c_str());
        status = 1;
    }
    fs::remove_all(home);
    return status;
}
