// bench_panels: the draw-list build of all 15 panels together, draw_module
// per kind in its own child region of a four-column grid, at the default
// editor size (1100 × 740 points) and at 2560 × 1440 pixels with zoom 0.7,
// over a meter and panel state fed with two tones in noise and a target
// selected. CPU time per frame and the frame's vertex count, against an empty
// GUI frame at the same size in the same run; the ratios are printed last.
// No rendering: the GUI pass only. A frame without draw data, without a
// vertex, or with a vertex that is not finite fails its run, and a failed
// run prints no figure.
//
// Beside them, the whole editor frame (editor_draw: the header, the bars and
// the default layout's panels) with the Reference targets window open, over
// the built-in targets with 25 000 user targets after them against the
// built-ins alone: a frame may cost at most 1.2 times as much with them, or
// the program exits non-zero after its figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/panel_kind.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/editor_draw.hpp"
#include "ostrel-ui/look/fonts.hpp"
#include "ostrel-ui/panels/draw_module.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/targets/targets_window.hpp"
#include "ostrel-ui/testing/panel_test_input.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/ui_context.hpp"

namespace {

using namespace ostrel;

constexpr double kRate = 48000.0;
constexpr std::size_t kFramesPerUpdate = 720;  // 15 ms, one editor frame
constexpr double kSignalSeconds = 10.0;
constexpr double kPreRollSeconds = 6.0;  // short-term and integrated loudness defined
constexpr int kWarmupPasses = 3;         // fonts baked, textures made
constexpr int kColumns = 4;
constexpr float kGap = 8.0f;

constexpr ImGuiWindowFlags kRootFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBackground;
constexpr ImGuiWindowFlags kRegionFlags =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

struct Screen {
    const char* name;
    float width, height;  // physical pixels
    float zoom;
};

constexpr Screen kScreens[] = {{"1100x740", 1100, 740, 1.0f},
                               {"2560x1440_zoom0.7", 2560, 1440, 0.7f}};

// The targets window's frames: the default editor size, a harness of its own
// for each list.
constexpr Screen kTargetScreens[] = {{"1100x740", 1100, 740, 1.0f}, {"1100x740", 1100, 740, 1.0f}};
constexpr int kUserTargets = 25000;
// How much dearer a frame may be with the user targets than without.
constexpr double kUserTargetsBound = 1.2;
// The editor's insets around its central content, in points.
constexpr float kInset = 16.0f;

PanelFixture streaming_fixture() {
    PanelFixture f = panel_fixture_new();
    f.target = streaming_target();
    f.sample_rate = kRate;
    return f;
}

// What the editor keeps between frames, fed like the frame update feeds it:
// two tones in noise, with a target selected.
struct Live {
    std::vector<StereoFrame> signal =
        two_tones_in_noise(static_cast<std::size_t>(kRate * kSignalSeconds), kRate);
    std::size_t at = 0;
    MeterEngine meter = meter_new(true, 0, kRate);
    PanelFixture panels = streaming_fixture();
};

// `frames` of audio through the meter, the sample history and
// modules_update as one update; the signal loops.
void feed(Live& live, std::size_t frames) {
    for (std::size_t done = 0; done < frames;) {
        if (live.at == live.signal.size()) live.at = 0;
        const std::size_t n = std::min(frames - done, live.signal.size() - live.at);
        panel_fixture_feed(live.panels, live.meter, std::span(live.signal).subspan(live.at, n), n);
        live.at += n;
        done += n;
    }
}

struct Harness {
    Live live;
    UiContext* ui = nullptr;
    ImVec2 points;  // the screen in GUI points
    double time = 0;

    Harness() = default;
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;
    ~Harness() { ui_context_free(ui); }
};

// One harness per screen, kept for the process: the library calls a
// benchmark several times while it settles its iteration count.
Harness& harness(const Screen& screen) {
    static std::map<const Screen*, std::unique_ptr<Harness>> made;
    std::unique_ptr<Harness>& h = made[&screen];
    if (!h) {
        h = std::make_unique<Harness>();
        h->ui = ui_context_new();
        fonts_install(h->ui->fonts, fonts_setup());
        h->points = ImVec2(screen.width / screen.zoom, screen.height / screen.zoom);
        feed(h->live, static_cast<std::size_t>(kRate * kPreRollSeconds));
    }
    ui_make_current(h->ui);
    h->ui->zoom = screen.zoom;
    return *h;
}

void draw_grid(PanelFixture& panels, ImVec2 screen) {
    const PanelContext context = panel_fixture_context(panels);
    const int rows = (static_cast<int>(kAllPanelKinds.size()) + kColumns - 1) / kColumns;
    const ImVec2 cell((screen.x - kGap * (kColumns + 1)) / kColumns,
                      (screen.y - kGap * static_cast<float>(rows + 1)) / static_cast<float>(rows));
    for (std::size_t i = 0; i < kAllPanelKinds.size(); ++i) {
        const auto col = static_cast<float>(i % kColumns), row = static_cast<float>(i / kColumns);
        ImGui::SetCursorScreenPos(
            ImVec2(kGap + col * (cell.x + kGap), kGap + row * (cell.y + kGap)));
        ImGui::PushID(static_cast<int>(i));
        ImGui::BeginChild("panel", cell, false, kRegionFlags);
        draw_module(*panels.state, kAllPanelKinds[i], context, panels.waterfall,
                    panels.fixed_colormap);
        ImGui::EndChild();
        ImGui::PopID();
    }
}

// One GUI pass over the whole screen; `panels` draws the grid, otherwise the
// frame stays empty.
PassOutput run_frame(Harness& h, bool panels) {
    GuiInput input;
    input.screen_size = h.points;
    input.time = (h.time += 1.0 / 60.0);
    input.viewport.native_pixels_per_point = 1.0f;
    input.viewport.inner_size = h.points;
    return ui_run_pass(*h.ui, std::move(input), [&](UiContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(h.points);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("bench-root", nullptr, kRootFlags);
        if (panels) draw_grid(h.live.panels, h.points);
        ImGui::End();
        ImGui::PopStyleVar();
    });
}

// The built-in targets, then `users` user targets named as a user might.
std::vector<ReferenceTarget> target_list(int users) {
    std::vector<ReferenceTarget> targets = builtin_targets();
    for (int i = 0; i < users; ++i) {
        ReferenceTarget t;
        t.id = "user-" + std::to_string(i);
        t.name = "User target " + std::to_string(i);
        t.lufs = -16.0f;
        t.true_peak_max_dbtp = -1.0f;
        t.source = "user";
        targets.push_back(std::move(t));
    }
    return targets;
}

// One editor frame as the program's central window builds it, with the
// targets window open.
PassOutput run_editor_frame(Harness& h, InstanceState& instance,
                            std::span<const ReferenceTarget> targets) {
    GuiInput input;
    input.screen_size = h.points;
    input.time = (h.time += 1.0 / 60.0);
    input.viewport.native_pixels_per_point = 1.0f;
    input.viewport.inner_size = h.points;
    ui_memory<bool>(*h.ui, kTargetEditorOpenId, false) = true;
    return ui_run_pass(*h.ui, std::move(input), [&](UiContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(h.points);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::Begin("bench-root", nullptr, kRootFlags);
        ImGui::SetCursorScreenPos(ImVec2(kInset, kInset));
        ImGui::BeginChild("bench-central", h.points - ImVec2(2 * kInset, 2 * kInset), false,
                          kRegionFlags);
        const Live& live = h.live;
        const PanelInput panel_input{live.panels.snapshot, *live.panels.history, targets, kRate,
                                     nullptr};
        editor_draw(instance, *h.live.panels.state, panel_input);
        ImGui::EndChild();
        ImGui::End();
        ImGui::PopStyleVar(2);
    });
}

std::size_t vertex_count(const ImDrawData* d) {
    std::size_t n = 0;
    for (int i = 0; i < d->CmdListsCount; ++i)
        n += static_cast<std::size_t>(d->CmdLists[i]->VtxBuffer.Size);
    return n;
}

bool vertices_finite(const ImDrawData* d) {
    for (int i = 0; i < d->CmdListsCount; ++i)
        for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
            if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) return false;
    return true;
}

// Each iteration is one editor frame: the panels' audio is fed outside the
// timing (the empty frame pauses the same way and feeds nothing), then the
// GUI pass is timed.
void BM_frame(benchmark::State& state, const Screen* screen, bool panels) {
    Harness& h = harness(*screen);
    for (int i = 0; i < kWarmupPasses; ++i) run_frame(h, panels);
    std::size_t vertices = 0;
    const ImDrawData* last = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (panels) feed(h.live, kFramesPerUpdate);
        state.ResumeTiming();
        const PassOutput out = run_frame(h, panels);
        last = out.frame.draw_data;
        if (!last) break;
        vertices = vertex_count(last);
    }
    if (!last) return state.SkipWithError("the GUI pass produced no draw data");
    if (panels && vertices == 0) return state.SkipWithError("the panels drew no vertex");
    if (!vertices_finite(last)) return state.SkipWithError("a vertex is not finite");
    state.counters["vertices"] = static_cast<double>(vertices);
}

// As BM_frame, over the editor frame with the targets window open on the
// built-in targets and `users` user targets.
void BM_targets_window_frame(benchmark::State& state, const Screen* screen, int users) {
    Harness& h = harness(*screen);
    static const std::vector<ReferenceTarget> kNone = target_list(0);
    static const std::vector<ReferenceTarget> kMany = target_list(kUserTargets);
    const std::vector<ReferenceTarget>& targets = users == 0 ? kNone : kMany;
    InstanceState instance;
    for (int i = 0; i < kWarmupPasses; ++i) run_editor_frame(h, instance, targets);
    const ImDrawData* last = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        feed(h.live, kFramesPerUpdate);
        state.ResumeTiming();
        last = run_editor_frame(h, instance, targets).frame.draw_data;
        if (!last) break;
    }
    if (!last) return state.SkipWithError("the GUI pass produced no draw data");
    const ImGuiWindow* window = ImGui::FindWindowByName("Reference targets###ostrel-target-editor");
    if (!window || !window->Active) return state.SkipWithError("the targets window is not open");
    if (!vertices_finite(last)) return state.SkipWithError("a vertex is not finite");
    state.counters["vertices"] = static_cast<double>(vertex_count(last));
}

std::string run_name(const char* what, const Screen& s) { return std::string(what) + "/" + s.name; }

std::string targets_run_name(int users) {
    return "BM_targets_window_frame/" + std::to_string(users) + "_user_targets";
}

}  // namespace

int main(int argc, char** argv) {
    ostrel::bench::print_run_context("the panels drawn through Mesa's software renderer");
    for (const Screen& s : kScreens) {
        benchmark::RegisterBenchmark(run_name("BM_panels_frame", s).c_str(), BM_frame, &s, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(run_name("BM_empty_frame", s).c_str(), BM_frame, &s, false)
            ->Unit(benchmark::kMillisecond);
    }
    for (const int users : {0, kUserTargets}) {
        benchmark::RegisterBenchmark(targets_run_name(users).c_str(), BM_targets_window_frame,
                                     &kTargetScreens[users == 0 ? 0 : 1], users)
            ->Unit(benchmark::kMillisecond);
    }
    ostrel::bench::CheckedReporter reporter;
    if (!ostrel::bench::run_benchmarks(argc, argv, reporter)) return 1;
    bool within_bound = true;
    const std::string many = targets_run_name(kUserTargets), none = targets_run_name(0);
    if (ostrel::bench::measured(reporter.cpu_times, many) &&
        ostrel::bench::measured(reporter.cpu_times, none)) {
        const double ratio = reporter.cpu_times.at(many) / reporter.cpu_times.at(none);
        within_bound = ratio <= kUserTargetsBound;
        std::printf(
            "the editor frame with the targets window open, %d user targets vs none: "
            "%.2f%s\n",
            kUserTargets, ratio, within_bound ? "" : " (over the bound)");
    }
    for (const Screen& s : kScreens) {
        const std::string ours = run_name("BM_panels_frame", s);
        const std::string reference = run_name("BM_empty_frame", s);
        if (!ostrel::bench::measured(reporter.cpu_times, ours) ||
            !ostrel::bench::measured(reporter.cpu_times, reference))
            continue;
        std::printf("all 15 panels vs an empty GUI frame, %s: %.1f\n", s.name,
                    reporter.cpu_times.at(ours) / reporter.cpu_times.at(reference));
    }
    if (!within_bound)
        std::fprintf(stderr,
                     "bench_panels: %d user targets make a frame cost more than %.1f "
                     "times one without them\n",
                     kUserTargets, kUserTargetsBound);
    return within_bound ? 0 : 1;
}
