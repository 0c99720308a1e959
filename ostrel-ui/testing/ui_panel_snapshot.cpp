// Test-only: renders every panel kind offscreen after a few seconds of a
// test signal and writes one PNG per kind (named after the kind), the
// Track Info and Overview again with a loaded file ("-file"), the Waveform,
// Scope, Goniometer and Correlation again over pink noise ("-pink-noise"),
// the Loudness, Levels, Meter and Bit Monitor after ten seconds of a
// -20 dBFS 1 kHz sine in 16 bits ("-sine") and of pink noise
// ("-pink-noise"), the Spectrum, Spectrum Bars and Spectrogram after the
// same two signals (the Spectrogram turning to "Peak" halfway through the
// noise), the Spectrogram of six tones one after another on the plot of a
// two-row panel ("spectrogram-tones"), the whole default panel grid at
// 1600 × 1500 after two
// seconds of the tones over pink noise ("grid"), the Waterfall after ten
// seconds of pink noise, as it opens and with the wall on a turned view
// ("-pink-noise", "-wall-pink-noise"), and one of the drawing
// vocabulary, into the directory given as the only argument, for a person
// to look at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/layout/panel_grid.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/panels/draw_module.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/testing/panel_test_input.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"
#include "ostrel-ui/testing/png_file.hpp"

namespace ostrel {
namespace {

constexpr double kRate = 48000.0;
constexpr double kSeconds = 3.0;
constexpr float kMargin = 12.0f;
const ImVec2 kRegion{480, 300};

// Three seconds of the two tones, so that every panel has something to show.
std::vector<StereoFrame> test_signal() {
    return two_tones_in_noise(static_cast<std::size_t>(kRate * kSeconds), kRate);
}

// Pink noise (-3 dB per octave from seeded white noise), partly correlated
// between the channels as a stereo mix is, for the time-domain panels.
std::vector<StereoFrame> pink_noise(std::size_t n) {
    std::uint32_t seed = 777;
    auto white = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    struct Pink {
        float b0 = 0, b1 = 0, b2 = 0;
        float next(float w) {
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            return (b0 + b1 + b2 + w * 0.1848f) * 0.11f;
        }
    } common, side;
    std::vector<StereoFrame> frames(n);
    for (StereoFrame& f : frames) {
        const float c = common.next(white()), s = side.next(white());
        f = {c + 0.45f * s, c - 0.45f * s};
    }
    return frames;
}

constexpr double kLevelSeconds = 10.0;
constexpr std::size_t kFramesPerEditorFrame = 800;
constexpr PanelKind kLevelKinds[] = {PanelKind::Loudness, PanelKind::Levels, PanelKind::Meter,
                                     PanelKind::BitMonitor};

// A 1 kHz sine at -20 dBFS in both channels, rounded to 16 bits.
std::vector<StereoFrame> sine_16bit(std::size_t n) {
    std::vector<StereoFrame> frames(n);
    const double w = 2 * std::numbers::pi * 1000.0 / kRate;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 0.1 * std::sin(w * static_cast<double>(i));
        const float q = static_cast<float>(std::round(x * 32768.0) / 32768.0);
        frames[i] = {q, q};
    }
    return frames;
}

// The level panels keep smoothing, holds and a history while they draw:
// play the frames as editor frames, drawing the four panels in each.
void play_level_panels(PanelFixture& fixture, MeterEngine& meter,
                       std::span<const StereoFrame> frames) {
    auto live = panel_rig_new();
    RigFrame frame;
    frame.region_size = kRegion;
    frame.passes = 1;
    frame.dt = static_cast<double>(kFramesPerEditorFrame) / kRate;
    for (std::size_t at = 0; at < frames.size(); at += kFramesPerEditorFrame) {
        const std::size_t n = std::min(kFramesPerEditorFrame, frames.size() - at);
        panel_fixture_feed(fixture, meter, frames.subspan(at, n), kFramesPerEditorFrame);
        for (PanelKind kind : kLevelKinds) panel_rig_draw(*live, frame, fixture, kind);
    }
}

// 1, 5, 10, 15, 17 and 19 kHz one after another, 1.4 s each: each tone's
// row falls elsewhere between the pixel rows of a low plot.
std::vector<StereoFrame> stepped_tones() {
    constexpr double kTones[] = {1000, 5000, 10000, 15000, 17000, 19000};
    const auto each = static_cast<std::size_t>(1.4 * kRate);
    std::vector<StereoFrame> frames;
    for (double hz : kTones) {
        const double w = 2 * std::numbers::pi * hz / kRate;
        for (std::size_t i = 0; i < each; ++i) {
            const auto x = static_cast<float>(0.25 * std::sin(w * static_cast<double>(i)));
            frames.push_back({x, x});
        }
    }
    return frames;
}

// The content of a panel two row units high: its Spectrogram plot is 161
// points high.
const ImVec2 kTwoRowRegion{480, 184};

constexpr PanelKind kFrequencyKinds[] = {PanelKind::Spectrum, PanelKind::SpectrumBars,
                                         PanelKind::Spectrogram};

// The Spectrogram writes its texture while it draws: play the frames as
// editor frames through the rig that renders, so that every column reaches
// its texture. From `switch_at` on, the columns take the fixed colormap.
void play_spectrogram(PanelRig& rig, RigFrame frame, PanelFixture& fixture, MeterEngine& meter,
                      std::span<const StereoFrame> frames, std::size_t switch_at) {
    frame.passes = 1;
    frame.dt = static_cast<double>(kFramesPerEditorFrame) / kRate;
    for (std::size_t at = 0; at < frames.size(); at += kFramesPerEditorFrame) {
        const std::size_t n = std::min(kFramesPerEditorFrame, frames.size() - at);
        panel_fixture_feed(fixture, meter, frames.subspan(at, n), kFramesPerEditorFrame);
        fixture.fixed_colormap = at >= switch_at;
        panel_rig_draw(rig, frame, fixture, PanelKind::Spectrogram);
    }
}

// The Waterfall's rows reach the GPU while it draws: play the frames as
// editor frames through the rig that renders.
void play_waterfall(PanelRig& rig, RigFrame frame, PanelFixture& fixture, MeterEngine& meter,
                    std::span<const StereoFrame> frames) {
    frame.passes = 1;
    frame.dt = static_cast<double>(kFramesPerEditorFrame) / kRate;
    for (std::size_t at = 0; at < frames.size(); at += kFramesPerEditorFrame) {
        const std::size_t n = std::min(kFramesPerEditorFrame, frames.size() - at);
        panel_fixture_feed(fixture, meter, frames.subspan(at, n), kFramesPerEditorFrame);
        panel_rig_draw(rig, frame, fixture, PanelKind::Waterfall);
    }
}

const ImVec2 kGridScreen{1600, 1500};

RigFrame grid_frame() {
    RigFrame frame;
    frame.screen = kGridScreen;
    frame.region_pos = ImVec2(kMargin, kMargin);
    frame.region_size = kGridScreen - ImVec2(2 * kMargin, 2 * kMargin);
    return frame;
}

// The grid's panels keep their own histories too, and its Spectrogram
// writes its texture: play the frames as editor frames through the whole
// grid in the rig that renders it, so that the texture the image shows is
// the one these frames wrote.
void play_grid(PanelRig& rig, PanelFixture& fixture, MeterEngine& meter, InstanceState& instance,
               std::span<const StereoFrame> frames) {
    RigFrame frame = grid_frame();
    frame.passes = 1;
    frame.dt = static_cast<double>(kFramesPerEditorFrame) / kRate;
    for (std::size_t at = 0; at < frames.size(); at += kFramesPerEditorFrame) {
        const std::size_t n = std::min(kFramesPerEditorFrame, frames.size() - at);
        panel_fixture_feed(fixture, meter, frames.subspan(at, n), kFramesPerEditorFrame);
        panel_rig_run(rig, frame, [&] {
            panel_grid(instance, *fixture.state, panel_fixture_context(fixture));
        });
    }
}

// Every shape of the drawing vocabulary once, with the anchors of texts
// marked by dots.
void vocabulary_sheet(const Theme& t) {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const PanelFrame f = panel_frame(t);
    const Painter& p = f.painter;
    paint_line(p, o + ImVec2(10, 20), o + ImVec2(150, 20), 1, t.plot_grid_strong);
    paint_dashed_line(p, o + ImVec2(10, 30), o + ImVec2(150, 30), 1, t.plot_label_strong, 4, 3);
    const ImVec2 wave[] = {o + ImVec2(10, 60), o + ImVec2(50, 40), o + ImVec2(90, 70),
                           o + ImVec2(150, 45)};
    paint_polyline(p, wave, 1.4f, t.plot_trace);
    paint_rect(p, ImRect(o + ImVec2(170, 15), o + ImVec2(230, 70)), 6, t.border,
               Stroke{1, t.accent});
    paint_circle(p, o + ImVec2(270, 42), 20, at_alpha(t.accent, 90));
    paint_circle_outline(p, o + ImVec2(270, 42), 26, Stroke{1.2f, t.plot_danger});
    {
        QuadMesh mesh(p);
        for (int i = 0; i < 40; ++i) {
            const float h = 10.0f + static_cast<float>(i % 9) * 4.0f;
            const ImVec2 a = o + ImVec2(320.0f + i * 3.0f, 75.0f - h);
            mesh_quad_gradient(mesh, a, a + ImVec2(2, h), t.accent2, t.accent);
        }
    }
    const TextAnchor anchors[] = {TextAnchor::LeftTop,      TextAnchor::CenterCenter,
                                  TextAnchor::RightBottom,  TextAnchor::LeftCenter,
                                  TextAnchor::CenterBottom, TextAnchor::RightCenter};
    for (int i = 0; i < 6; ++i) {
        const ImVec2 at = o + ImVec2(80.0f + (i % 3) * 160.0f, 110.0f + (i / 3) * 40.0f);
        paint_text(p, at, anchors[i], "Highest: -12.0 dB", 11, t.plot_text,
                   i % 2 ? TextFamily::Monospace : TextFamily::Proportional);
        paint_circle(p, at, 2, t.danger);
    }
    paint_text(p, o + ImVec2(10, 200), TextAnchor::LeftCenter, "48.0 kHz · 2 ch · ≈16-bit — ✓ ✎",
               16, t.text, TextFamily::SgBold);
    paint_text(p, o + ImVec2(10, 230), TextAnchor::LeftCenter, "Correlation  (−1 ↔ +1)", 9.5f,
               t.plot_label);
    paint_text(p, o + ImVec2(10, 255), TextAnchor::LeftCenter, "-14.0 LUFS · ≤ -1.0 dBTP", 22,
               t.accent, TextFamily::Monospace);
}

int run(const std::string& dir) {
    PanelFixture fixture = panel_fixture_new();
    fixture.target = streaming_target();
    MeterEngine meter = meter_new(true, 0, kRate);
    const std::vector<StereoFrame> signal = test_signal();
    panel_fixture_feed(fixture, meter, signal);

    auto rig = panel_rig_new();
    if (auto started = panel_rig_start_renderer(*rig); !started) {
        std::fprintf(stderr, "ui_panel_snapshot: %s\n", started.error().c_str());
        return 1;
    }
    RigFrame frame;
    frame.region_pos = ImVec2(kMargin, kMargin);
    frame.region_size = kRegion;
    frame.screen = ImVec2(kRegion.x + 2 * kMargin, kRegion.y + 2 * kMargin);
    const ImU32 card = im_color(fixture.theme.bg1);
    auto snapshot = [&](const std::string& name, const std::function<void()>& draw) {
        panel_rig_run(*rig, frame, [&] {
            ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), frame.screen, card);
            draw();
        });
        const std::string path = dir + "/" + name + ".png";
        const auto width = static_cast<std::uint32_t>(frame.screen.x);
        const auto height = static_cast<std::uint32_t>(frame.screen.y);
        if (auto written = write_png(path, width, height, rig->pixels); !written) {
            std::fprintf(stderr, "ui_panel_snapshot: %s\n", written.error().c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    };
    for (PanelKind kind : kAllPanelKinds) {
        const bool ok = snapshot(std::string(panel_kind_name(kind)), [&] {
            draw_module(*fixture.state, kind, panel_fixture_context(fixture), fixture.waterfall,
                        fixture.fixed_colormap);
        });
        if (!ok) return 1;
    }
    fixture.analysis = loaded_file();
    fixture.state->position = 0.6 * fixture.analysis->duration;
    for (PanelKind kind : {PanelKind::TrackInfo, PanelKind::Overview}) {
        const bool ok = snapshot(std::string(panel_kind_name(kind)) + "-file", [&] {
            draw_module(*fixture.state, kind, panel_fixture_context(fixture), fixture.waterfall,
                        fixture.fixed_colormap);
        });
        if (!ok) return 1;
    }
    const std::vector<StereoFrame> pink = pink_noise(static_cast<std::size_t>(kRate));
    panel_fixture_feed(fixture, meter, pink);
    for (PanelKind kind :
         {PanelKind::Waveform, PanelKind::Scope, PanelKind::Goniometer, PanelKind::Correlation}) {
        const bool ok = snapshot(std::string(panel_kind_name(kind)) + "-pink-noise", [&] {
            draw_module(*fixture.state, kind, panel_fixture_context(fixture), fixture.waterfall,
                        fixture.fixed_colormap);
        });
        if (!ok) return 1;
    }
    const std::size_t level_frames = static_cast<std::size_t>(kRate * kLevelSeconds);
    const std::pair<const char*, std::vector<StereoFrame>> level_signals[] = {
        {"-sine", sine_16bit(level_frames)}, {"-pink-noise", pink_noise(level_frames)}};
    for (const auto& [suffix, frames] : level_signals) {
        PanelFixture live = panel_fixture_new();
        live.target = streaming_target();
        MeterEngine live_meter = meter_new(true, 0, kRate);
        play_level_panels(live, live_meter, frames);
        for (PanelKind kind : kLevelKinds) {
            const bool ok = snapshot(std::string(panel_kind_name(kind)) + suffix, [&] {
                draw_module(*live.state, kind, panel_fixture_context(live), live.waterfall,
                            live.fixed_colormap);
            });
            if (!ok) return 1;
        }
    }
    // The pink noise switches the Spectrogram to "Peak" halfway.
    const std::pair<const char*, std::vector<StereoFrame>> frequency_signals[] = {
        {"-sine", sine_16bit(level_frames)}, {"-pink-noise", pink_noise(level_frames)}};
    for (const auto& [suffix, frames] : frequency_signals) {
        PanelFixture live = panel_fixture_new();
        MeterEngine live_meter = meter_new(true, 0, kRate);
        const bool noise = std::string_view(suffix) == "-pink-noise";
        play_spectrogram(*rig, frame, live, live_meter, frames,
                         noise ? frames.size() / 2 : frames.size());
        for (PanelKind kind : kFrequencyKinds) {
            const bool ok = snapshot(std::string(panel_kind_name(kind)) + suffix, [&] {
                draw_module(*live.state, kind, panel_fixture_context(live), live.waterfall,
                            live.fixed_colormap);
            });
            if (!ok) return 1;
        }
    }
    {
        PanelFixture live = panel_fixture_new();
        MeterEngine live_meter = meter_new(true, 0, kRate);
        const RigFrame cells = frame;
        frame.region_size = kTwoRowRegion;
        frame.screen = kTwoRowRegion + ImVec2(2 * kMargin, 2 * kMargin);
        const std::vector<StereoFrame> tones = stepped_tones();
        play_spectrogram(*rig, frame, live, live_meter, tones, tones.size());
        const bool ok = snapshot("spectrogram-tones", [&] {
            draw_module(*live.state, PanelKind::Spectrogram, panel_fixture_context(live),
                        live.waterfall, live.fixed_colormap);
        });
        frame = cells;
        if (!ok) return 1;
    }
    {
        PanelFixture live = panel_fixture_new();
        MeterEngine live_meter = meter_new(true, 0, kRate);
        play_waterfall(*rig, frame, live, live_meter, pink_noise(level_frames));
        const auto waterfall = [&] {
            draw_module(*live.state, PanelKind::Waterfall, panel_fixture_context(live),
                        live.waterfall, live.fixed_colormap);
        };
        if (!snapshot("waterfall-pink-noise", waterfall)) return 1;
        live.waterfall.wall = true;
        live.waterfall.rotate = 0.18f;
        live.waterfall.angle = 0.35f;
        if (!snapshot("waterfall-wall-pink-noise", waterfall)) return 1;
    }
    {
        PanelFixture live = panel_fixture_new();
        live.target = streaming_target();
        MeterEngine live_meter = meter_new(true, 0, kRate);
        InstanceState instance;
        std::vector<StereoFrame> frames = test_signal();
        const std::vector<StereoFrame> noise = pink_noise(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frames[i] = {frames[i][0] + 0.2f * noise[i][0], frames[i][1] + 0.2f * noise[i][1]};
        }
        play_grid(*rig, live, live_meter, instance,
                  std::span(frames).first(static_cast<std::size_t>(2 * kRate)));
        const RigFrame cells = frame;
        frame = grid_frame();
        const bool ok = snapshot("grid", [&] {
            ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), frame.screen,
                                                          im_color(live.theme.bg0));
            panel_grid(instance, *live.state, panel_fixture_context(live));
        });
        frame = cells;
        if (!ok) return 1;
    }
    return snapshot("vocabulary", [&] { vocabulary_sheet(fixture.theme); }) ? 0 : 1;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_panel_snapshot DIRECTORY\n");
        return 2;
    }
    return ostrel::run(argv[1]);
}
