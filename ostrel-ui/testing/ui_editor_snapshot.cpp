// Test-only: renders the whole central area of an 1100 x 740 editor
// offscreen, as editor_draw draws it, and writes PNG files into the
// directory given as the only argument, for a person to look at: after ten
// seconds of a -20 dBFS 1 kHz stereo sine ("editor-sine"), and of a louder
// two-tone mix that fails the Spotify target, so the badge shows
// ("editor-over-target"), and of the sine in the "Compact 1×1" layout
// ("editor-compact"), with the Reference targets window open on a user
// target and a copy of EBU R 128 in the form with its message
// ("editor-targets"), and on user targets with Hebrew and Arabic names, one
// of them in the form ("editor-targets-rtl"), and with two saved layout
// presets in the open presets combo while a third is being named
// ("editor-layout-presets").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/editor_draw.hpp"
#include "ostrel-ui/layout/layout_toolbar.hpp"
#include "ostrel-ui/targets/targets_window.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"
#include "ostrel-ui/testing/png_file.hpp"

namespace ostrel {
namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kFrames = 10 * 48000;

// The editor's central area: content inset by 16, 16, 12 and 8 points
// above a bottom bar one button high.
RigFrame central_frame() {
    RigFrame frame;
    frame.screen = ImVec2(1100, 740);
    frame.region_pos = ImVec2(16, 12);
    frame.region_size = ImVec2(1100 - 32, 740 - 12 - 8 - 27);
    frame.passes = 3;
    return frame;
}

std::vector<StereoFrame> sine(double amplitude) {
    std::vector<StereoFrame> frames(kFrames);
    const double w = 2 * std::numbers::pi * 1000.0 / kRate;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const auto s = static_cast<float>(amplitude * std::sin(w * static_cast<double>(i)));
        frames[i] = {s, s};
    }
    return frames;
}

std::vector<StereoFrame> loud_mix() {
    std::vector<StereoFrame> frames(kFrames);
    const double w1 = 2 * std::numbers::pi * 110.0 / kRate,
                 w2 = 2 * std::numbers::pi * 2500.0 / kRate;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i);
        frames[i] = {static_cast<float>(0.6 * std::sin(w1 * t) + 0.35 * std::sin(w2 * t)),
                     static_cast<float>(0.5 * std::sin(w1 * t + 0.4) + 0.4 * std::sin(w2 * t))};
    }
    return frames;
}

// The window open with a user target below the built-ins and a copy of
// EBU R 128 in the form, after a Save that found a number it refused.
void open_targets_window(PanelRig& rig, std::vector<ReferenceTarget>& targets) {
    ReferenceTarget mine;
    mine.id = "my-master";
    mine.name = "My master";
    mine.lufs = -11.0f;
    mine.true_peak_max_dbtp = -0.8f;
    mine.source = "user";
    targets.push_back(mine);
    ui_memory<bool>(*rig.ui, kTargetEditorOpenId, false) = true;
    const auto ebu = std::find_if(targets.begin(), targets.end(),
                                  [](const ReferenceTarget& t) { return t.id == "ebu-r128"; });
    TargetDraft draft = target_draft_from(*ebu);
    draft.id.clear();
    draft.name += " (copy)";
    draft.true_peak = "1,5";
    draft.message = kNumbersMessage;
    ui_memory<std::optional<TargetDraft>>(*rig.ui, kTargetEditorDraftId) = draft;
}

// The window open on user targets named in Hebrew and Arabic, alone and
// with digits and Latin words, below two built-ins so that all are in view,
// the last one in the form.
void open_rtl_targets_window(PanelRig& rig, std::vector<ReferenceTarget>& targets) {
    targets.resize(2);
    const std::pair<const char*, const char*> names[] = {{"shalom", "שלום עולם"},
                                                         {"salam", "سلام"},
                                                         {"mix", "מיקס 2024 Final"},
                                                         {"mazij", "مزيج 24 Mix"}};
    for (const auto& [id, name] : names) {
        ReferenceTarget t;
        t.id = id;
        t.name = name;
        t.lufs = -14.0f;
        t.true_peak_max_dbtp = -1.0f;
        t.source = "user";
        targets.push_back(t);
    }
    ui_memory<bool>(*rig.ui, kTargetEditorOpenId, false) = true;
    ui_memory<std::optional<TargetDraft>>(*rig.ui, kTargetEditorDraftId) =
        target_draft_from(targets.back());
}

// Two saved presets in the toolbar's list, and a name being typed.
void name_layout_preset(PanelRig& rig) {
    ui_memory<bool>(*rig.ui, kTargetEditorOpenId, false) = false;
    LayoutState wide;
    wide.columns = 4;
    ui_memory<std::optional<std::vector<LayoutPreset>>>(*rig.ui, kLayoutPresetsId) =
        std::vector<LayoutPreset>{{"Mixing", compact_layout()}, {"Broadcast wall", wide}};
    ui_memory<std::optional<std::string>>(*rig.ui, kLayoutNamingId) = "Mastering";
}

// A frame that clicks the text drawn last frame as `text`, then one more.
void click_text(PanelRig& rig, const std::function<void()>& draw, std::string_view text) {
    const auto e = std::find_if(rig.log.entries.begin(), rig.log.entries.end(),
                                [&](const LoggedText& t) { return t.text == text; });
    if (e == rig.log.entries.end()) return;
    const ImVec2 at = e->rect.GetCenter();
    RigFrame frame = central_frame();
    frame.events = {{EvPointerMoved{at}, EvPointerButton{at, PointerButton::Primary, true, {}}},
                    {EvPointerButton{at, PointerButton::Primary, false, {}}}};
    panel_rig_run(rig, frame, draw);
    panel_rig_run(rig, central_frame(), draw);
}

using OpenTargets = void (*)(PanelRig&, std::vector<ReferenceTarget>&);

// What a snapshot shows beyond the default layout after the signal.
struct Scene {
    OpenTargets open_targets = nullptr;
    bool presets_open = false;
    bool compact = false;  // the "Compact 1×1" layout
};

bool snapshot(PanelRig& rig, const std::string& path, const std::vector<StereoFrame>& signal,
              Scene scene = {}) {
    PanelFixture f = panel_fixture_new();
    MeterEngine meter = meter_new(true, 0, kRate);
    panel_fixture_feed(f, meter, signal);
    InstanceState instance;
    if (scene.compact) instance.layout = compact_layout();
    std::vector<ReferenceTarget> targets = builtin_targets();
    if (scene.open_targets) scene.open_targets(rig, targets);
    if (scene.presets_open) name_layout_preset(rig);
    const RigFrame frame = central_frame();
    const std::function<void()> draw = [&] {
        const PanelInput input{f.snapshot, *f.history, targets, f.sample_rate, nullptr};
        editor_draw(instance, *f.state, input);
    };
    panel_rig_run(rig, frame, draw);
    if (scene.presets_open) click_text(rig, draw, "layout");
    const auto width = static_cast<std::uint32_t>(frame.screen.x);
    const auto height = static_cast<std::uint32_t>(frame.screen.y);
    if (auto written = write_png(path, width, height, rig.pixels); !written) {
        std::fprintf(stderr, "ui_editor_snapshot: %s\n", written.error().c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

int run(const std::string& dir) {
    auto rig = panel_rig_new();
    if (auto started = panel_rig_start_renderer(*rig); !started) {
        std::fprintf(stderr, "ui_editor_snapshot: %s\n", started.error().c_str());
        return 1;
    }
    const double minus_20_dbfs = std::pow(10.0, -20.0 / 20.0);
    const bool ok =
        snapshot(*rig, dir + "/editor-sine.png", sine(minus_20_dbfs)) &&
        snapshot(*rig, dir + "/editor-over-target.png", loud_mix()) &&
        snapshot(*rig, dir + "/editor-compact.png", sine(minus_20_dbfs), {.compact = true}) &&
        snapshot(*rig, dir + "/editor-targets.png", sine(minus_20_dbfs),
                 {.open_targets = open_targets_window}) &&
        snapshot(*rig, dir + "/editor-targets-rtl.png", sine(minus_20_dbfs),
                 {.open_targets = open_rtl_targets_window}) &&
        snapshot(*rig, dir + "/editor-layout-presets.png", sine(minus_20_dbfs),
                 {.presets_open = true});
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_editor_snapshot DIRECTORY\n");
        return 2;
    }
    return ostrel::run(argv[1]);
}
