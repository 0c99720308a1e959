// bench_editor: the whole editor frame with live input, and the whole
// program's CPU with a tone playing and in silence.
//
// (1) Frame time: the GUI pass with every default panel plus the render into
// an offscreen target on Mesa's software renderer, at 1100 x 740 and at
// 1600 x 1500, at 1100 x 740 with the Waterfall first in the layout (there
// the default layout has it below the fold), and at 1100 x 740 painting
// every tile of every frame (the partial repaint's reference): median and
// 99th percentile over 1000 frames, beside the same loop painting an empty
// frame. Between two frames a -20 dBFS 1 kHz sine goes through process_block
// in blocks of 240 frames, 720 frames per 15 ms frame, as the audio thread
// feeds the rings; that work is not timed. Measured in a child of this
// program on all cores and in one restricted to cores 0 and 1 (taskset).
//
// (2) CPU: `ostrel --backend jack` with its window open under a private Xvfb,
// fed by the tone client over a named dummy JACK server, over
// OSTREL_BENCH_SECONDS (default 30), on all cores and with every process on
// cores 0 and 1; then the same in silence (the tone unconnected), measured
// once the window may rest; then with the tone and the window unmapped,
// where nothing is painted.
//
// A run that fails (no display, a program that ends early or fails, a frame
// not painted) prints no figure, and the program exits non-zero. The last
// line is the goal's figure.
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
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/live_cpu.hpp"
#include "bench/median.hpp"
#include "bench/null_setter.hpp"
#include "bench/run_context.hpp"
#include "bench/tone_feed.hpp"
#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace ostrel;

constexpr int kWarmup = 50, kFrames = 1000;
constexpr double kFrameSeconds = 0.015;
constexpr std::uint32_t kBlock = bench::kToneBlock;
constexpr double kRate = bench::kToneRate;
constexpr const char* kTwoCores = "0,1";

struct Size {
    std::uint32_t width, height;
};

// A measured case: the window size, whether the Waterfall comes first in
// the layout (at 1100 x 740 the default layout has it below the fold), and
// whether every tile is painted every frame (the reference for the partial
// repaint).
struct FrameCase {
    Size size;
    bool waterfall_first;
    bool every_tile;
};
constexpr FrameCase kCases[] = {{{1100, 740}, false, false},
                                {{1600, 1500}, false, false},
                                {{1100, 740}, true, false},
                                {{1100, 740}, false, true}};

struct Stats {
    double median_ms = 0, p99_ms = 0;
    // The medians of the frame's two halves: the GUI pass, and the render
    // with its wait for the GPU.
    double pass_median_ms = 0, render_median_ms = 0;
    // Of the last frame: the toolkit's triangles, and their area over the
    // framebuffer's, each clipped to its clip rectangle's bounds (overdraw).
    double triangles = 0, coverage = 0;
    double in_part = 0;  // the share of frames painted in part
};

// The triangles of a draw list and the area they cover in pixels, each
// limited to its clip rectangle; what the software rasterizer has to fill.
std::pair<double, double> triangles_and_area(const ImDrawData& d, float ppp) {
    double count = 0, area = 0;
    for (int l = 0; l < d.CmdListsCount; ++l) {
        const ImDrawList& list = *d.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImVec4 c = cmd.ClipRect;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                ImVec2 p[3];
                for (int k = 0; k < 3; ++k) {
                    const ImVec2 v =
                        list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i + k]].pos;
                    p[k] = ImVec2(std::clamp(v.x, c.x, c.z), std::clamp(v.y, c.y, c.w));
                }
                area += std::abs((p[1].x - p[0].x) * (p[2].y - p[0].y) -
                                 (p[2].x - p[0].x) * (p[1].y - p[0].y)) /
                        2;
                ++count;
            }
        }
    }
    return {count, area * ppp * ppp};
}

// Fails when a frame was not painted: its time would be that of doing nothing.
Result<Stats, std::string> frame_times(WindowRenderer& r, UiContext& ui, Size size,
                                       const std::function<void(UiContext&)>& draw,
                                       const std::function<bool()>& between) {
    std::vector<double> ms, pass_ms, render_ms;
    double t = 0, last_triangles = 0, last_coverage = 0;
    const std::uint64_t in_part_before = r.frames_painted_in_part;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
        if (!between()) return Err{std::string("process_block failed")};
        GuiInput input;
        input.screen_size = ImVec2(float(size.width), float(size.height));
        input.time = (t += kFrameSeconds);
        input.predicted_dt = float(kFrameSeconds);
        const std::uint64_t painted = r.frames_painted;
        const auto start = Clock::now();
        PassOutput out = ui_run_pass(ui, std::move(input), draw);
        const auto passed = Clock::now();
        window_renderer_render(r, {0, 0, 0, 1}, size.width, size.height, out.pixels_per_point,
                               std::move(out.frame));
        glFinish();
        const auto end = Clock::now();
        auto ms_between = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        if (r.frames_painted != painted + 1 || glGetError() != GL_NO_ERROR)
            return Err{"frame " + std::to_string(i) + " was not painted"};
        if (i == kWarmup + kFrames - 1 && ImGui::GetDrawData()) {
            const auto [n, area] = triangles_and_area(*ImGui::GetDrawData(), out.pixels_per_point);
            last_triangles = n;
            last_coverage = area / (double(size.width) * size.height);
        }
        if (i < kWarmup) continue;
        ms.push_back(ms_between(start, end));
        pass_ms.push_back(ms_between(start, passed));
        render_ms.push_back(ms_between(passed, end));
    }
    std::sort(ms.begin(), ms.end());
    return Stats{ms[ms.size() / 2],
                 ms[ms.size() * 99 / 100],
                 bench::median(pass_ms),
                 bench::median(render_ms),
                 last_triangles,
                 last_coverage,
                 double(r.frames_painted_in_part - in_part_before) / (kWarmup + kFrames)};
}

void put_waterfall_first(PluginObject& object) {
    std::lock_guard lock(object.params->instance_mutex);
    std::vector<PanelKind>& order = object.params->instance.layout.order;
    std::erase(order, PanelKind::Waterfall);
    order.insert(order.begin(), PanelKind::Waterfall);
}

// One line per case: "W H waterfall-first every-tile", the editor's median,
// p99, pass and render medians, triangles, coverage and share painted in
// part, then the empty frame's median and p99.
Result<std::string, std::string> measure_frames() {
    std::string out;
    // The editor saves its defaults: each case starts from none.
    const char* given = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = given ? fs::path(given) : fs::temp_directory_path();
    int n = 0;
    for (const auto [size, waterfall_first, every_tile] : kCases) {
        const fs::path home = config / ("frames-" + std::to_string(n++));
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        WindowGraphicsOptions graphics = editor_graphics_options();
        graphics.present_mode = PresentMode::AutoNoVsync;
        graphics.partial_repaint = !every_tile;
        auto renderer = window_renderer_new(Offscreen{}, graphics);
        if (!renderer) return Err{"no renderer: " + renderer.error()};
        PluginObject object = plugin_default();
        plugin_initialize(object, {2, 2, {}, {}}, {float(kRate), kBlock, kBlock});
        if (waterfall_first) put_waterfall_first(object);
        PendingSize pending;
        bench::NullSetter setter;
        bench::ToneFeed tone;
        UiContext* ui = ui_context_new();
        editor_open_hook(*ui, *object.params->editor_window, pending);
        const auto editor = frame_times(
            *renderer.value(), *ui, size,
            [&](UiContext& c) {
                editor_frame(
                    c, setter, *object.editor_state,
                    EditorFrameShared{*object.params->editor_window, pending, *object.params});
            },
            [&] { return tone.feed(object); });
        const auto empty = frame_times(
            *renderer.value(), *ui, size, [](UiContext&) {}, [] { return true; });
        ui_context_free(ui);
        if (!editor) return Err{"editor frame: " + editor.error()};
        if (!empty) return Err{"empty frame: " + empty.error()};
        out +=
            std::to_string(size.width) + " " + std::to_string(size.height) + " " +
            std::to_string(int(waterfall_first)) + " " + std::to_string(int(every_tile)) + " " +
            std::to_string(editor.value().median_ms) + " " + std::to_string(editor.value().p99_ms) +
            " " + std::to_string(editor.value().pass_median_ms) + " " +
            std::to_string(editor.value().render_median_ms) + " " +
            std::to_string(editor.value().triangles) + " " +
            std::to_string(editor.value().coverage) + " " + std::to_string(editor.value().in_part) +
            " " + std::to_string(empty.value().median_ms) + " " +
            std::to_string(empty.value().p99_ms) + "\n";
    }
    return out;
}

struct FrameFigures {
    Size size;
    int waterfall_first = 0, every_tile = 0;
    Stats editor, empty;
};

// Runs this program's frame measurement in a child, optionally on `cores`.
Result<std::vector<FrameFigures>, std::string> frames_in_child(const fs::path& home,
                                                               const char* self,
                                                               std::optional<std::string> cores) {
    const std::string result = (home / "frames.txt").string(), log = (home / "frames.log").string();
    std::vector<std::string> argv = {self, "--frames", result};
    if (cores) argv.insert(argv.begin(), {"taskset", "-c", *cores});
    auto pid =
        bench::spawn_program(argv, bench::environment_with({"LIBGL_ALWAYS_SOFTWARE=1"}), log);
    if (!pid) return Err{pid.error()};
    const int status = bench::wait_for(pid.value());
    if (!bench::exited_cleanly(status))
        return Err{"the frame measurement failed (" + bench::describe_wait_status(status) + "):\n" +
                   bench::file_tail(log)};
    std::ifstream in(result);
    std::vector<FrameFigures> out;
    FrameFigures f;
    while (in >> f.size.width >> f.size.height >> f.waterfall_first >> f.every_tile >>
           f.editor.median_ms >> f.editor.p99_ms >> f.editor.pass_median_ms >>
           f.editor.render_median_ms >> f.editor.triangles >> f.editor.coverage >>
           f.editor.in_part >> f.empty.median_ms >> f.empty.p99_ms) {
        out.push_back(f);
    }
    if (out.size() != std::size(kCases)) return Err{std::string("the frame figures are missing")};
    for (const FrameFigures& g : out)
        if (!(g.editor.p99_ms > 0) || !std::isfinite(g.editor.p99_ms))
            return Err{std::string("a frame figure is not a positive number")};
    return out;
}

int measure_frames_into(const char* path) {
    const auto frames = measure_frames();
    if (!frames) {
        std::fprintf(stderr, "bench_editor: %s\n", frames.error().c_str());
        return 1;
    }
    std::ofstream(path) << frames.value();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--frames") return measure_frames_into(argv[2]);
    ostrel::bench::print_run_context("the window through Mesa's software renderer");
    const char* secs = std::getenv("OSTREL_BENCH_SECONDS");
    const int seconds = secs ? std::atoi(secs) : 30;
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_editor: OSTREL_BENCH_SECONDS is not a positive number\n");
        return 1;
    }
    const fs::path home =
        fs::temp_directory_path() / ("ostrel-bench-editor-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // taskset runs what it is given: the path, not /proc/self/exe.
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    struct Run {
        const char* name;
        std::optional<std::string> cores;
    };
    const Run runs[] = {{"all cores", std::nullopt}, {"2 cores", kTwoCores}};
    int status = 0;
    std::optional<double> goal, waterfall;
    for (const Run& run : runs) {
        const auto frames = frames_in_child(home, self.c_str(), run.cores);
        if (!frames) {
            std::fprintf(stderr, "bench_editor: frames on %s: %s\n", run.name,
                         frames.error().c_str());
            status = 1;
            continue;
        }
        for (const FrameFigures& f : frames.value()) {
            std::printf(
                "editor frame %ux%u%s%s on %s (pass + render, llvmpipe, live input): median %.3f "
                "ms p99 %.3f ms (pass %.3f ms, render %.3f ms; %.0f triangles covering the frame "
                "%.1f times; %.0f %% of frames painted in part); empty frame median %.3f ms p99 "
                "%.3f ms\n",
                f.size.width, f.size.height, f.waterfall_first ? " with the Waterfall first" : "",
                f.every_tile ? " painting every tile" : "", run.name, f.editor.median_ms,
                f.editor.p99_ms, f.editor.pass_median_ms, f.editor.render_median_ms,
                f.editor.triangles, f.editor.coverage, 100 * f.editor.in_part, f.empty.median_ms,
                f.empty.p99_ms);
            if (run.cores && f.size.width == 1100 && !f.every_tile) {
                (f.waterfall_first ? waterfall : goal) = f.editor.p99_ms;
            }
        }
    }
    using bench::LiveInput, bench::LiveSight;
    const std::pair<LiveInput, LiveSight> cpu_cases[] = {{LiveInput::Tone, LiveSight::Visible},
                                                         {LiveInput::Silence, LiveSight::Visible},
                                                         {LiveInput::Tone, LiveSight::Hidden}};
    for (const auto& [input, sight] : cpu_cases) {
        const char* what =
            input == LiveInput::Tone ? "-20 dBFS tone over JACK" : "silence over JACK";
        const char* window = sight == LiveSight::Visible ? "window open" : "window unmapped";
        for (const Run& run : runs) {
            const auto cpu = bench::live_cpu_use(
                {OSTREL_BIN, OSTREL_TONE_BIN, home, seconds, run.cores, input, sight});
            if (!cpu) {
                std::fprintf(stderr, "bench_editor: cpu on %s, %s, with %s: %s\n", run.name, window,
                             what, cpu.error().c_str());
                status = 1;
                continue;
            }
            std::printf(
                "cpu over %d s on %s, %s, %s: ostrel %.1f %%, Xvfb %.1f %%, jackd and "
                "tone %.1f %%\n",
                seconds, run.name, window, what, cpu.value().app_pct, cpu.value().xvfb_pct,
                cpu.value().jack_pct);
        }
    }
    fs::remove_all(home);
    if (status != 0 || !goal || !waterfall) return 1;
    std::printf("editor frame p99 on 2 cores at 1100x740 with the Waterfall first: %.2f ms\n",
                *waterfall);
    std::printf("editor frame p99 on 2 cores at 1100x740: %.2f ms\n", *goal);
    return 0;
}
