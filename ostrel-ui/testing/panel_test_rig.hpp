#pragma once
// Test-only: draws panels headless in a GUI context with the program's fonts,
// at a fixed screen size, time step and panel input, and hands back what the
// frame produced (draw lists, texts) or, through the offscreen renderer, its
// pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "common/result.hpp"
#include "ostrel-core/panel_kind.hpp"
#include "ostrel-core/waterfall_settings.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/analysis/sample_history.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

// Points compared and printed in assertions.
inline bool operator==(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, ImVec2 v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

namespace ostrel {

// Everything a panel reads, owned in one place.
struct PanelFixture {
    std::unique_ptr<ModulesState> state;
    std::unique_ptr<SampleHistory> history;
    MeterSnapshot snapshot = initial_meter_snapshot();
    Theme theme = theme_by_name("aurora");
    std::optional<ReferenceTarget> target;
    double sample_rate = 48000.0;
    std::optional<FileAnalysis> analysis;
    WaterfallSettings waterfall;
    bool fixed_colormap = false;
};

PanelFixture panel_fixture_new();
PanelContext panel_fixture_context(const PanelFixture& f);

// Runs the frames through `meter`, the sample history and modules_update in
// chunks of `frames_per_update` (one editor frame each); the snapshot is the
// meter's newest.
void panel_fixture_feed(PanelFixture& f, MeterEngine& meter, std::span<const StereoFrame> frames,
                        std::size_t frames_per_update = 800);

// One headless frame: the panel's child region of region_size points at
// region_pos on a screen of screen points.
struct RigFrame {
    ImVec2 screen{1100, 740};
    ImVec2 region_pos{24, 16};
    ImVec2 region_size{480, 320};
    double dt = 1.0 / 60.0;  // seconds per pass
    int passes = 2;          // the first bakes the fonts the second uses
    float native_pixels_per_point = 1.0f;
    float zoom = 1.0f;
    // Input of pass i: events[i] when there is one, with modifiers[i] held.
    std::vector<std::vector<GuiEvent>> events;
    std::vector<Modifiers> modifiers;
};

struct PanelRig {
    UiContext* ui = nullptr;
    double time = 0;
    TextLog log;  // the texts of the last pass
    PassOutput last;
    const ImDrawList* region_list = nullptr;  // the child region's, last pass
    ImRect region_clip;                       // its clip rect
    std::unique_ptr<WindowRenderer> renderer;
    std::vector<std::uint8_t> pixels;  // the last pass rendered, when rendering

    PanelRig() = default;
    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;
    ~PanelRig();
};

// A rig whose texture ids no other rig of the process uses.
std::unique_ptr<PanelRig> panel_rig_new();

// Offscreen rendering of every following pass (EGL surfaceless).
Result<Unit, std::string> panel_rig_start_renderer(PanelRig& rig);

// Runs frame.passes passes, each calling `draw` inside the child region.
void panel_rig_run(PanelRig& rig, const RigFrame& frame, const std::function<void()>& draw);

// draw_module of one kind over the fixture.
void panel_rig_draw(PanelRig& rig, const RigFrame& frame, PanelFixture& f, PanelKind kind);

}  // namespace ostrel
