/*
 * Builds the panel input a test owns, feeds audio through the meter, the sample history and the
 * modules, and draws panels headless in a rig. Call panel_rig_new first, then
 * panel_rig_start_renderer if pixels are wanted. After that, each panel_rig_run or panel_rig_draw
 * runs its passes, keeps the last pass's output, texts and child draw list, and renders the pass
 * when a renderer exists.
 */
#include "ostrel-ui/testing/panel_test_rig.hpp"

#include <algorithm>

#include "common/saturate.hpp"
#include "ostrel-ui/look/fonts.hpp"
#include "ostrel-ui/panels/draw_module.hpp"

namespace ostrel {
namespace {

constexpr ImGuiWindowFlags kRootFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBackground;
constexpr int kRigTextureIdBits = 32;
constexpr ImGuiWindowFlags kRegionFlags =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// Converts points to physical pixels. For example, 1100 points at 2.0 pixels per point gives 2200.
std::uint32_t physical(float points, float ppp) {
    return saturating_round<std::uint32_t>(points * ppp);
}

// Uses the pixels-per-point of the pass just run and moves that pass's frame into the renderer, so
// rig.last.frame is consumed. The frame is cleared to opaque black before the pixels are read
// back.
void render(PanelRig& rig, const RigFrame& frame) {
    const float ppp = rig.last.pixels_per_point;
    window_renderer_render(*rig.renderer, {0, 0, 0, 1}, physical(frame.screen.x, ppp),
                           physical(frame.screen.y, ppp), ppp, std::move(rig.last.frame));
    rig.pixels = window_renderer_read_pixels(*rig.renderer);
}

}  // namespace

PanelFixture panel_fixture_new() {
    PanelFixture f;
    f.state = std::make_unique<ModulesState>(modules_state_new());
    f.history = std::make_unique<SampleHistory>();
    return f;
}

// The optional target and analysis become pointers into f, so the context must not outlive f or a
// reset of those optionals.
PanelContext panel_fixture_context(const PanelFixture& f) {
    return {f.snapshot,    *f.history,
            f.theme,       f.target ? &*f.target : nullptr,
            f.sample_rate, f.analysis ? &*f.analysis : nullptr};
}

void panel_fixture_feed(PanelFixture& f, MeterEngine& meter, std::span<const StereoFrame> frames,
                        std::size_t frames_per_update) {
    // A step of 0 would never advance the loop, so it becomes 1. The last chunk may be shorter:
    // 2000 frames at 800 per chunk go as 800, 800 and 400.
    const std::size_t step = std::max<std::size_t>(frames_per_update, 1);
    for (std::size_t at = 0; at < frames.size(); at += step) {
        const auto chunk = frames.subspan(at, std::min(step, frames.size() - at));
        for (const StereoFrame& fr : chunk) meter_process_frame(meter, fr[0], fr[1]);
        while (auto s = snapshot_ring_take(meter.snapshots)) f.snapshot = *s;
        sample_history_append(*f.history, chunk);
        modules_update(*f.state, chunk, f.snapshot, false, f.sample_rate, 0.0);
    }
}

PanelRig::~PanelRig() {
    // The renderer is destroyed before the UI context is freed.
    renderer.reset();
    ui_context_free(ui);
}

std::unique_ptr<PanelRig> panel_rig_new() {
    // Each rig numbers its textures in a range of its own: a texture id
    // carried from one rig to another (in a state drawn in both) then names
    // no texture there instead of another rig's.
    static std::uint64_t rigs_made = 0;
    auto rig = std::make_unique<PanelRig>();
    rig->ui = ui_context_new();
    // With 32 bits per rig, the first rig's ids start at 4294967297 and the second rig's at
    // 8589934593.
    rig->ui->textures.next_id = (++rigs_made << kRigTextureIdBits) + 1;
    fonts_install(rig->ui->fonts, fonts_setup());
    return rig;
}

Result<Unit, std::string> panel_rig_start_renderer(PanelRig& rig) {
    WindowGraphicsOptions options;
    // With dithering off, the read-back pixels carry no dither pattern.
    options.dithering = false;
    auto r = window_renderer_new(Offscreen{}, options);
    if (!r) return Err{r.error()};
    // The renderer is set only on success. After a failure, passes still run but nothing is
    // rendered.
    rig.renderer = std::move(r).value();
    return Unit{};
}

void panel_rig_run(PanelRig& rig, const RigFrame& frame, const std::function<void()>& draw) {
    // Each pass builds fresh input, and time advances by dt after each one.
    for (int pass = 0; pass < frame.passes; ++pass) {
        GuiInput input;
        input.screen_size = frame.screen;
        input.time = rig.time;
        input.predicted_dt = static_cast<float>(frame.dt);
        input.viewport.native_pixels_per_point = frame.native_pixels_per_point;
        input.viewport.inner_size = frame.screen;
        // Passes beyond the events or modifiers vectors get none. For example, with two event
        // lists and three passes, the third pass has no events.
        if (static_cast<std::size_t>(pass) < frame.events.size()) input.events = frame.events[pass];
        if (static_cast<std::size_t>(pass) < frame.modifiers.size())
            input.modifiers = frame.modifiers[pass];
        rig.ui->zoom = frame.zoom;
        // The log is cleared and installed only for the length of the pass, so it holds just this
        // pass's texts.
        rig.log.entries.clear();
        text_log_install(&rig.log);
        rig.last = ui_run_pass(*rig.ui, std::move(input), [&](UiContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(frame.screen);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("ostrel-rig", nullptr, kRootFlags);
            ImGui::SetCursorScreenPos(frame.region_pos);
            ImGui::BeginChild("ostrel-rig-region", frame.region_size, false, kRegionFlags);
            // This pointer into the context's draw data is valid until the next pass.
            rig.region_list = ImGui::GetWindowDrawList();
            rig.region_clip =
                ImRect(rig.region_list->GetClipRectMin(), rig.region_list->GetClipRectMax());
            draw();
            ImGui::EndChild();
            ImGui::End();
            ImGui::PopStyleVar();
        });
        text_log_install(nullptr);
        rig.time += frame.dt;
        // Rendering after every pass leaves pixels showing the last one.
        if (rig.renderer) render(rig, frame);
    }
}

void panel_rig_draw(PanelRig& rig, const RigFrame& frame, PanelFixture& f, PanelKind kind) {
    panel_rig_run(rig, frame, [&] {
        draw_module(*f.state, kind, panel_fixture_context(f), f.waterfall, f.fixed_colormap);
    });
}

}  // namespace ostrel
