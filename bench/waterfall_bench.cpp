// bench_waterfall: the 3-D waterfall's cost per editor frame with all 48 rows
// filled, on Mesa's renderer on a surfaceless display: the panel-side
// callback build (camera, order, uniforms, moving the rows out), the prepare
// step's uploads with 1 new row (the usual frame) and with 16 (the most a
// frame carries), and the paint step's draws into a 400 x 250 viewport. CPU
// time of the calls on this thread; the GPU's work (glFinish) is outside the
// timing. The reference, in the same run, is the GUI renderer painting an
// empty 1100 x 740 frame. Bytes uploaded per frame are counters. A run that
// uploads nothing, raises a GL error or paints no pixel fails, and a failed
// run prints no figure.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/waterfall/waterfall_gpu.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

namespace {

using namespace ostrel;

constexpr std::uint32_t kPanelWidth = 400, kPanelHeight = 250;
constexpr std::uint32_t kEditorWidth = 1100, kEditorHeight = 740;

// The GL context and what the waterfall keeps in it, made once.
struct Gpu {
    std::unique_ptr<WindowRenderer> renderer;
    UiContext* ui = nullptr;
    ResourceStore store;  // before the renderer goes: its objects need the context
    std::unique_ptr<ModulesState> state;
    Theme theme = theme_by_name("aurora");

    ~Gpu() {
        store = ResourceStore{};
        ui_context_free(ui);
    }
};

WaterfallRow test_row(std::uint32_t ring_row) {
    WaterfallRow row;
    row.ring_row = ring_row;
    for (std::size_t b = 0; b < row.levels.size(); ++b)
        row.levels[b] = 0.5f + 0.4f * std::sin(0.2f * static_cast<float>(b + ring_row));
    return row;
}

// One frame's worth of new rows written the way modules_update writes them.
void add_rows(ModulesState& s, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) {
        const auto h = static_cast<std::uint32_t>(s.waterfall_head);
        s.pending_rows.push(test_row(h));
        s.waterfall_head = (h + 1) % kWaterfallRows;
        s.waterfall_filled = std::min<std::uint64_t>(s.waterfall_filled + 1, kWaterfallRows);
    }
}

Gpu* gpu() {
    static std::unique_ptr<Gpu> g = [] {
        auto made = std::make_unique<Gpu>();
        WindowGraphicsOptions options;
        auto r = window_renderer_new(Offscreen{}, options);
        if (!r) {
            std::fprintf(stderr, "bench_waterfall: %s\n", r.error().c_str());
            return std::unique_ptr<Gpu>();
        }
        made->renderer = std::move(r).value();
        made->ui = ui_context_new();
        made->state = std::make_unique<ModulesState>(modules_state_new());
        add_rows(*made->state, kWaterfallRows);
        return made;
    }();
    return g.get();
}

// The panel's frame: the callback for a 400 x 250 plot with the wall on.
WaterfallCallback frame_callback(Gpu& g) {
    WaterfallSettings settings;
    settings.wall = true;
    return waterfall_frame(*g.state, settings, ImVec2(kPanelWidth, kPanelHeight), g.theme).callback;
}

// The offscreen target of the panel's size, bound with the viewport set as
// the renderer sets it for a callback.
void bind_panel_target(Gpu& g) {
    window_renderer_configure_surface(*g.renderer, kPanelWidth, kPanelHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, g.renderer->canvas.framebuffer);
    glViewport(0, 0, kPanelWidth, kPanelHeight);
    if (g.store.get<ColorTargetFormat>() == nullptr) g.store.insert(ColorTargetFormat{GL_RGBA8});
}

void BM_waterfall_frame(benchmark::State& state) {
    Gpu* g = gpu();
    if (!g) return state.SkipWithError("no GL context");
    std::size_t strips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        add_rows(*g->state, 1);
        state.ResumeTiming();
        WaterfallCallback cb = frame_callback(*g);
        strips = cb.row_order.size();
        benchmark::DoNotOptimize(cb);
    }
    if (strips != kWaterfallRows - 1) return state.SkipWithError("not 47 strips with 48 rows");
}

void BM_waterfall_prepare(benchmark::State& state) {
    Gpu* g = gpu();
    if (!g) return state.SkipWithError("no GL context");
    bind_panel_target(*g);
    const auto rows = static_cast<std::size_t>(state.range(0));
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        add_rows(*g->state, rows);
        const WaterfallCallback cb = frame_callback(*g);
        state.ResumeTiming();
        bytes = waterfall_prepare(cb, g->store);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
        if (bytes == 0) break;
    }
    if (bytes == 0) return state.SkipWithError("prepare uploaded nothing");
    if (glGetError() != GL_NO_ERROR) return state.SkipWithError("GL error");
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}

// Whether the bound panel target shows the surface.
bool painted_something() {
    std::vector<std::uint8_t> px(std::size_t{kPanelWidth} * kPanelHeight * 4);
    glReadPixels(0, 0, kPanelWidth, kPanelHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::size_t lit = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) lit += px[i] + px[i + 1] + px[i + 2] > 0;
    return lit > 1000;
}

void BM_waterfall_paint(benchmark::State& state) {
    Gpu* g = gpu();
    if (!g) return state.SkipWithError("no GL context");
    bind_panel_target(*g);
    const WaterfallCallback cb = frame_callback(*g);
    if (waterfall_prepare(cb, g->store) == 0) return state.SkipWithError("prepare failed");
    for (auto _ : state) {
        state.PauseTiming();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        state.ResumeTiming();
        waterfall_paint(cb, g->store);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    if (glGetError() != GL_NO_ERROR) return state.SkipWithError("GL error");
    if (!painted_something()) return state.SkipWithError("the surface painted no pixel");
}

// The reference: an empty GUI pass painted by the window renderer.
void BM_gui_empty_render(benchmark::State& state) {
    Gpu* g = gpu();
    if (!g) return state.SkipWithError("no GL context");
    ui_make_current(g->ui);
    double t = 0;
    const std::uint64_t before = g->renderer->frames_painted;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        GuiInput input;
        input.screen_size = ImVec2(kEditorWidth, kEditorHeight);
        input.time = (t += 1.0 / 60.0);
        PassOutput out = ui_run_pass(*g->ui, std::move(input), [](UiContext&) {});
        window_renderer_render(*g->renderer, {0, 0, 0, 1}, kEditorWidth, kEditorHeight,
                               out.pixels_per_point, std::move(out.frame));
        ++frames;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    if (g->renderer->frames_painted != before + frames)
        return state.SkipWithError("a frame was not painted");
    if (glGetError() != GL_NO_ERROR) return state.SkipWithError("GL error");
}

}  // namespace

BENCHMARK(BM_waterfall_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_waterfall_prepare)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_waterfall_paint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_gui_empty_render)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    ostrel::bench::print_run_context("the waterfall through Mesa's software renderer");
    ostrel::bench::CheckedReporter reporter;
    if (!ostrel::bench::run_benchmarks(argc, argv, reporter)) return 1;
    const auto& t = reporter.cpu_times;
    const char* names[] = {"BM_waterfall_frame", "BM_waterfall_prepare/1", "BM_waterfall_paint",
                           "BM_gui_empty_render"};
    for (const char* n : names) {
        if (!ostrel::bench::measured(t, n)) return 1;
    }
    const double waterfall =
        t.at("BM_waterfall_frame") + t.at("BM_waterfall_prepare/1") + t.at("BM_waterfall_paint");
    std::printf("waterfall frame (build, prepare with 1 row, paint) vs an empty GUI render: %.2f\n",
                waterfall / t.at("BM_gui_empty_render"));
    return 0;
}
