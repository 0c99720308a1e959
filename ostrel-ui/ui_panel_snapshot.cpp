// Test-only: renders every panel kind offscreen after a few seconds of a
// test signal and writes one PNG per kind (named after the kind), and one
// of the drawing vocabulary, into the directory given as the only argument,
// for a person to look at.
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ostrel-ui/draw_module.hpp"
#include "ostrel-ui/paint.hpp"
#include "ostrel-ui/panel_frame.hpp"
#include "ostrel-ui/panel_test_rig.hpp"
#include "ostrel-ui/png_file.hpp"

namespace ostrel {
namespace {

// The same rate is used to build the test signal and to set up the meter, so frequencies and times
// agree.
constexpr double kRate = 48000.0;
// 3 s at 48 kHz gives 144000 stereo frames.
constexpr double kSeconds = 3.0;
constexpr float kMargin = 12.0f;
// The panel region; the rendered screen adds a 12 px margin on each side, giving 504 × 324.
const ImVec2 kRegion{480, 300};

// Two tones a little apart in each channel over quiet noise, so that every
// panel has something to show.
std::vector<StereoFrame> test_signal() {
    const std::size_t n = static_cast<std::size_t>(kRate * kSeconds);
    std::vector<StereoFrame> frames(n);
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run feeds the same signal and gives the
    // same images.
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed (0 … 16777215) divided by 2^23 give 0 … under 2, so the
        // noise lies in [-1, 1).
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    // Phase advance per sample for a 220 Hz and a 3000 Hz tone.
    const double w1 = 2 * std::numbers::pi * 220.0 / kRate,
                 w2 = 2 * std::numbers::pi * 3000.0 / kRate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        // Left peaks are at most 0.4 + 0.1 = 0.5 before noise.
        const float l = static_cast<float>(0.4 * std::sin(w1 * t) + 0.1 * std::sin(w2 * t));
        // The right low tone is quieter and shifted by 0.6 rad against the left, so the stereo
        // panels show a tilted, opened figure; the peak is at most 0.45.
        const float r = static_cast<float>(0.3 * std::sin(w1 * t + 0.6) + 0.15 * std::sin(w2 * t));
        // Each channel gets its own noise draw at 0.02 amplitude.
        frames[i] = {l + 0.02f * noise(), r + 0.02f * noise()};
    }
    return frames;
}

// A -14 LUFS / -1 dBTP target gives the panels that draw target lines something to show.
ReferenceTarget streaming_target() {
    ReferenceTarget t;
    t.id = "snapshot-streaming";
    t.name = "Streaming -14";
    t.lufs = -14.0f;
    t.true_peak_max_dbtp = -1.0f;
    return t;
}

// Every shape of the drawing vocabulary once, with the anchors of texts
// marked by dots.
void vocabulary_sheet(const Theme& t) {
    // Every shape below is placed relative to the current cursor position.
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
        // The inner block ends the mesh's lifetime before the texts are painted.
        QuadMesh mesh(p);
        for (int i = 0; i < 40; ++i) {
            // Bar heights cycle from 10 to 42 in steps of 4, repeating every 9 bars.
            const float h = 10.0f + static_cast<float>(i % 9) * 4.0f;
            const ImVec2 a = o + ImVec2(320.0f + i * 3.0f, 75.0f - h);
            mesh_quad_gradient(mesh, a, a + ImVec2(2, h), t.accent2, t.accent);
        }
    }
    const TextAnchor anchors[] = {TextAnchor::LeftTop,      TextAnchor::CenterCenter,
                                  TextAnchor::RightBottom,  TextAnchor::LeftCenter,
                                  TextAnchor::CenterBottom, TextAnchor::RightCenter};
    for (int i = 0; i < 6; ++i) {
        // Three columns 160 px apart in two rows 40 px apart; for example i = 4 lands at (240,
        // 150).
        const ImVec2 at = o + ImVec2(80.0f + (i % 3) * 160.0f, 110.0f + (i / 3) * 40.0f);
        paint_text(p, at, anchors[i], "Highest: -12.0 dB", 11, t.plot_text,
                   i % 2 ? TextFamily::Monospace : TextFamily::Proportional);
        // The small dot marks the exact anchor point of the text just painted.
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
    // The whole signal is fed before any drawing, so each panel shows the state after the full 3
    // s.
    panel_fixture_feed(fixture, meter, signal);

    auto rig = panel_rig_new();
    // If the renderer cannot start, the program returns 1 before any file is written.
    if (auto started = panel_rig_start_renderer(*rig); !started) {
        std::fprintf(stderr, "ui_panel_snapshot: %s\n", started.error().c_str());
        return 1;
    }
    RigFrame frame;
    frame.region_pos = ImVec2(kMargin, kMargin);
    frame.region_size = kRegion;
    frame.screen = ImVec2(kRegion.x + 2 * kMargin, kRegion.y + 2 * kMargin);
    const ImU32 card = im_color(fixture.theme.bg1);
    // Each call renders one frame, reads the rig's pixels, writes them to DIR/name.png and prints
    // the path; it returns false if writing fails.
    auto snapshot = [&](const std::string& name, const std::function<void()>& draw) {
        panel_rig_run(*rig, frame, [&] {
            // Filling the background in the theme's bg1 puts the panel on its card colour instead
            // of an empty backdrop.
            ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), frame.screen, card);
            draw();
        });
        const std::string path = dir + "/" + name + ".png";
        // The PNG matches the full screen, margins included: 504 × 324.
        const auto width = static_cast<std::uint32_t>(frame.screen.x);
        const auto height = static_cast<std::uint32_t>(frame.screen.y);
        if (auto written = write_png(path, width, height, rig->pixels); !written) {
            std::fprintf(stderr, "ui_panel_snapshot: %s\n", written.error().c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    };
    // Stops at the first write that fails with exit code 1; files already written stay in place.
    for (PanelKind kind : all_panel_kinds) {
        const bool ok = snapshot(std::string(panel_kind_name(kind)), [&] {
            draw_module(*fixture.state, kind, panel_fixture_context(fixture), fixture.waterfall,
                        fixture.fixed_colormap);
        });
        if (!ok) return 1;
    }
    // The exit code is 0 only if every panel image and the vocabulary sheet were written.
    return snapshot("vocabulary", [&] { vocabulary_sheet(fixture.theme); }) ? 0 : 1;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, apart from the 1 used for rendering or writing
    // failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_panel_snapshot DIRECTORY\n");
        return 2;
    }
    return ostrel::run(argv[1]);
}
