// Waveform, Scope, Goniometer and Correlation on headless frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

// Non-finite values that the cases below feed in as samples, column extremes and meter readings,
// to check how each panel draws or skips them.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rig's region is the plot: 480 × 320 points at (24, 16).
const ImVec2 kMin{24, 16};
// Opposite corner of the plot: 24 + 480 = 504 and 16 + 320 = 336.
const ImVec2 kMax{504, 336};
constexpr float kCy = 176;  // the plot's vertical centre

// Aurora with the slots these panels draw in made distinct, so that a
// vertex's colour tells which shape it belongs to.
Theme distinct_theme() {
    // Only the seven slots below are overridden. plot_grid, plot_grid_strong, plot_label and the
    // other slots keep aurora's colours.
    Theme t = theme_by_name("aurora");
    t.series1 = color_opaque(250, 10, 10);
    t.series2 = color_opaque(10, 250, 10);
    t.series3 = color_opaque(10, 10, 250);
    t.accent = color_opaque(250, 250, 10);
    t.plot_trace = color_opaque(10, 250, 250);
    t.series_warn = color_opaque(250, 10, 250);
    t.series_danger = color_opaque(120, 60, 30);
    return t;
}

// Each test case builds its own fixture, and with it its own ModulesState, history and snapshot.
// Only the rig is reused across a loop's cases.
PanelFixture fixture() {
    PanelFixture f = panel_fixture_new();
    f.theme = distinct_theme();
    return f;
}

// Appends in vector order, so the last element becomes the newest frame.
void fill_history(SampleHistory& h, const std::vector<StereoFrame>& oldest_first) {
    for (const StereoFrame& fr : oldest_first) sample_history_append(h, fr);
}

// Matches the packed colour exactly, so the same slot at another alpha (at_alpha) is a different
// colour here. The result keeps the draw list's vertex order.
std::vector<ImVec2> vertices_in(const ImDrawList* list, Color c) {
    std::vector<ImVec2> out;
    for (const ImDrawVert& v : list->VtxBuffer) {
        if (v.col == im_color(c)) out.push_back(v.pos);
    }
    return out;
}

// Mesh quads of one colour, in drawing order (four vertices each).
std::vector<ImRect> quads_in(const ImDrawList* list, Color c) {
    const std::vector<ImVec2> v = vertices_in(list, c);
    std::vector<ImRect> out;
    // The first and third vertex of each quad are its opposite corners. Trailing vertices that do
    // not make a full quad are dropped.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) out.emplace_back(v[i], v[i + 2]);
    return out;
}

// The points of an antialiased polyline of one colour: the toolkit puts two
// opaque vertices either side of each point.
std::vector<ImVec2> polyline_in(const ImDrawList* list, Color c) {
    const std::vector<ImVec2> v = vertices_in(list, c);
    std::vector<ImVec2> out;
    // Each point is the midpoint of its two opaque vertices.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back((v[i] + v[i + 1]) * 0.5f);
    return out;
}

// Returns the first entry with exactly this text, or nullptr when no entry has it.
const LoggedText* text_in(const TextLog& log, std::string_view text) {
    for (const LoggedText& e : log.entries) {
        if (e.text == text) return &e;
    }
    return nullptr;
}

// The texts in the order the panel logged them.
std::vector<std::string> texts_of(const TextLog& log) {
    std::vector<std::string> out;
    for (const LoggedText& e : log.entries) out.push_back(e.text);
    return out;
}

// --- Waveform ---------------------------------------------------------------

struct WaveLane {
    // top is the lane's upper edge. centre is the y of amplitude zero. scale is points per unit of
    // amplitude.
    float top, centre, scale;
};

// Two lanes stacked with 2-point gaps above, between and below them, hence height − 6. For height
// 320: hl = 157. Lane 0 has top 18, centre 96.5 and scale 75.36. Lane 1 has top 18 + 159 = 177 and
// centre 255.5.
WaveLane lane(int i, float height = kMax.y - kMin.y) {
    const float hl = (height - 6) * 0.5f;
    const float top = kMin.y + 2 + static_cast<float>(i) * (hl + 2);
    return {top, top + hl * 0.5f, hl * 0.48f};
}

TEST(Waveform, EmptyHistoryDrawsCentreLinesAndLabelsOnly) {
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    panel_rig_draw(*rig, {}, f, PanelKind::Waveform);
    EXPECT_TRUE(vertices_in(rig->region_list, f.theme.series1).empty());
    EXPECT_TRUE(vertices_in(rig->region_list, f.theme.series2).empty());
    EXPECT_FALSE(vertices_in(rig->region_list, f.theme.plot_grid).empty());
    // Only the two lane labels are logged, left lane first.
    ASSERT_EQ(texts_of(rig->log), (std::vector<std::string>{"L", "R"}));
    for (int i = 0; i < 2; ++i) {
        const LoggedText& t = rig->log.entries[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(t.rect.Min.x, kMin.x + 4);
        // Each label is centred 9 points below its lane's top, at the 9-point text size.
        EXPECT_FLOAT_EQ(t.rect.GetCenter().y, lane(i).top + 9);
        EXPECT_EQ(t.size, 9.0f);
        EXPECT_EQ(t.color, f.theme.plot_label);
    }
}

// Column k of the ring carries its index in its maximum, so a drawn column
// tells which ring entry it came from.
float index_mark(std::size_t k) { return static_cast<float>(k + 1) / 8192.0f; }

// head is the ring slot after the newest entry, and filled is how many entries hold data. The
// expected leftmost ring index is written with + 4096 where it would otherwise go negative.
struct PlacementCase {
    const char* name;
    std::uint64_t filled, head;
    float width;
    std::size_t columns;     // drawn
    std::size_t first_ring;  // ring index of the leftmost column
};

// The n = min(filled, width) newest columns end at the right edge, oldest
// on the left, read from the ring without going below index zero once it
// has wrapped.
TEST(Waveform, NewestColumnsEndAtTheRightEdge) {
    // In "wrapped ring" the newest entry is 99, so the 480 columns start at (100 − 480) mod 4096 =
    // 3716. In "head behind n" they run from 3619 to 4095 and then 0 to 2. In "wider than the
    // ring" only 4096 columns exist, starting at the oldest entry, head 7. In "narrower than
    // filled" the 120 newest of 300 start at 180.
    const PlacementCase cases[] = {
        {"partly filled", 10, 10, 480, 10, 0},
        {"wrapped ring", 4096, 100, 480, 480, 100 + 4096 - 480},
        {"head behind n", 4096, 3, 480, 480, 3 + 4096 - 480},
        {"wider than the ring", 4096, 7, 5000, 4096, 7},
        {"narrower than filled", 300, 300, 120, 120, 180},
    };
    auto rig = panel_rig_new();
    for (const PlacementCase& c : cases) {
        PanelFixture f = fixture();
        ModulesState& s = *f.state;
        // Left and right both get min −0.1, max index_mark(k) and rms 0.05. The envelope's top
        // edge in either lane therefore identifies k.
        for (std::size_t k = 0; k < kWaveColumns; ++k) {
            s.wave_history[k] = {-0.1f, index_mark(k), 0.05f, -0.1f, index_mark(k), 0.05f};
        }
        s.wave_filled = c.filled;
        s.wave_head = c.head;
        RigFrame frame;
        // A screen wide enough for the 5000-point region of "wider than the ring" plus its
        // 24-point offset.
        frame.screen = ImVec2(5100, 740);
        frame.region_size = ImVec2(c.width, 320);
        panel_rig_draw(*rig, frame, f, PanelKind::Waveform);

        const float right = kMin.x + c.width;
        for (int i = 0; i < 2; ++i) {
            const WaveLane l = lane(i);
            // The envelope is drawn at alpha 120. The opaque channel colour belongs to the rms
            // bar, so this picks envelopes only.
            const std::vector<ImRect> env = quads_in(
                rig->region_list, at_alpha(i == 0 ? f.theme.series1 : f.theme.series2, 120));
            ASSERT_EQ(env.size(), c.columns) << c.name;
            for (std::size_t j = 0; j < c.columns; ++j) {
                const std::size_t ring = (c.first_ring + j) % kWaveColumns;
                // Column j is one point wide, and the last one ends at right. For "partly filled"
                // (right 504, 10 columns), column 0 spans 494 to 495.
                const float x = right - static_cast<float>(c.columns - j);
                ASSERT_FLOAT_EQ(env[j].Min.x, x) << c.name << " column " << j;
                ASSERT_FLOAT_EQ(env[j].Max.x, x + 1) << c.name << " column " << j;
                // Neighbouring marks differ by 75.36 / 8192 ≈ 0.0092 points in height, above the
                // 1e-3 tolerance. A column read from the wrong ring entry therefore fails.
                ASSERT_NEAR(env[j].Min.y, l.centre - index_mark(ring) * l.scale, 1e-3)
                    << c.name << " column " << j;
            }
        }
    }
}

// top, bottom and rms_drawn are the amplitudes the drawn edges should sit at, before the lane's
// scale is applied.
struct ColumnCase {
    const char* name;
    float min, max, rms;
    float top, bottom, rms_drawn;  // in lane amplitudes
};

TEST(Waveform, ColumnValuesAsDrawn) {
    // The cases expect extremes clamped to ±1, an infinite rms drawn as 0, and NaN in every field
    // drawn at zero height.
    const ColumnCase cases[] = {
        {"plain", -0.5f, 0.25f, 0.2f, 0.25f, -0.5f, 0.2f},
        {"min equals max", 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
        {"beyond full scale", -3.0f, 2.0f, 1.5f, 1, -1, 1},
        {"infinite extremes", -kInf, kInf, 0.1f, 1, -1, 0.1f},
        {"infinite rms", -0.1f, 0.1f, kInf, 0.1f, -0.1f, 0},
        {"only NaN samples", kNaN, kNaN, kNaN, 0, 0, 0},
    };
    auto rig = panel_rig_new();
    for (const ColumnCase& c : cases) {
        PanelFixture f = fixture();
        f.state->wave_history[0] = {c.min, c.max, c.rms, c.min, c.max, c.rms};
        // With one column filled, only ring entry 0 is drawn, as the rightmost column at x 503.
        f.state->wave_head = 1;
        f.state->wave_filled = 1;
        panel_rig_draw(*rig, {}, f, PanelKind::Waveform);
        for (int i = 0; i < 2; ++i) {
            const WaveLane l = lane(i);
            const Color k = i == 0 ? f.theme.series1 : f.theme.series2;
            const std::vector<ImRect> env = quads_in(rig->region_list, at_alpha(k, 120));
            // The rms bar is the opaque quad, symmetric about the centre from −rms to +rms.
            const std::vector<ImRect> rms = quads_in(rig->region_list, k);
            ASSERT_EQ(env.size(), 1u) << c.name;
            ASSERT_EQ(rms.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ(env[0].Min.x, kMax.x - 1) << c.name;
            EXPECT_NEAR(env[0].Min.y, l.centre - c.top * l.scale, 1e-4) << c.name;
            EXPECT_NEAR(env[0].Max.y, l.centre - c.bottom * l.scale, 1e-4) << c.name;
            EXPECT_NEAR(rms[0].Min.y, l.centre - c.rms_drawn * l.scale, 1e-4) << c.name;
            EXPECT_NEAR(rms[0].Max.y, l.centre + c.rms_drawn * l.scale, 1e-4) << c.name;
        }
    }
}

// --- Scope ------------------------------------------------------------------

constexpr float kScopeScale = 320 * 0.48f;

// The points of the left (series1) and right (series2) polylines.
struct Traces {
    std::vector<ImVec2> left, right;
};

// Draws the Scope once at the default 480 × 320 region and collects both traces.
Traces scope_traces(PanelRig& rig, PanelFixture& f) {
    panel_rig_draw(rig, {}, f, PanelKind::Scope);
    return {polyline_in(rig.region_list, f.theme.series1),
            polyline_in(rig.region_list, f.theme.series2)};
}

TEST(Scope, DrawsTracesFromSixteenFrames) {
    auto rig = panel_rig_new();
    // With fewer than 16 frames no trace is drawn, but the strong grid still is. With 16 frames
    // there is one point per column.
    for (std::size_t frames : {0u, 15u, 16u}) {
        PanelFixture f = fixture();
        fill_history(*f.history, std::vector<StereoFrame>(frames, {0.5f, -0.25f}));
        const Traces t = scope_traces(*rig, f);
        EXPECT_FALSE(vertices_in(rig->region_list, f.theme.plot_grid_strong).empty()) << frames;
        EXPECT_EQ(t.left.size(), frames < 16 ? 0u : 480u) << frames;
        EXPECT_EQ(t.right.size(), frames < 16 ? 0u : 480u) << frames;
    }
}

// A full history of mono silence whose left channel carries each frame's
// age (the right is its negative): no crossing, so the trace shows ages
// 4095 down towards 2048, ⌊i × 2048 / 480⌋ frames after the oldest.
TEST(Scope, WithoutACrossingShowsTheOlderHalf) {
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    std::vector<StereoFrame> frames(kSampleHistoryFrames);
    const auto mark = [](std::size_t age) { return static_cast<float>(age) / 8192.0f; };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Frame k gets age size − 1 − k, so the oldest frame has the largest mark. The right
        // channel is the negative of the left, so the mono sum is zero everywhere and never
        // crosses upward.
        const float l = mark(frames.size() - 1 - k);
        frames[k] = {l, -l};
    }
    fill_history(*f.history, frames);
    const Traces t = scope_traces(*rig, f);
    ASSERT_EQ(t.left.size(), 480u);
    ASSERT_EQ(t.right.size(), 480u);
    for (std::size_t i = 0; i < 480; ++i) {
        // Column 0 shows age 4095, the oldest frame. Column 479 shows 479 × 2048 / 480 = 2043 in
        // integer division, so age 2052.
        const std::size_t age = 4095 - i * 2048 / 480;
        ASSERT_NEAR(t.left[i].x, kMin.x + static_cast<float>(i), 1e-3) << i;
        // Samples are drawn at y = kCy − value × 153.6, where 153.6 = 320 × 0.48. The right
        // channel's negative value lands below the centre.
        ASSERT_NEAR(t.left[i].y, kCy - mark(age) * kScopeScale, 1e-3) << i;
        ASSERT_NEAR(t.right[i].y, kCy + mark(age) * kScopeScale, 1e-3) << i;
    }
}

// trigger is the index of the frame the first column should show.
struct TriggerCase {
    const char* name;
    std::vector<float> mono;  // oldest first; the history holds only these
    std::size_t trigger;
};

// Each frame's mono value is also its left and right sample, so the first
// column shows which frame the trace starts at: the one after the first
// rising crossing in the older half.
TEST(Scope, TriggersOnTheFirstRisingCrossingInTheOlderHalf) {
    // Pads to 32 frames with 0.9. The newer half then holds nothing below zero and cannot contain
    // a crossing.
    const auto seq = [](std::initializer_list<float> head) {
        std::vector<float> v(head);
        v.resize(32, 0.9f);
        return v;
    };
    // Traces: −0.5 to 0.6 puts the first frame above zero at index 5. A zero then 0.2 starts at
    // index 1. NaN then 0.2 is no crossing, so the trace waits for −0.1 to 0.4 at index 4. −0.1 to
    // NaN is no crossing either, so −0.2 to 0.3 gives index 3. The only crossing at index 16 lies
    // in the newer half, so the trace starts at the oldest frame.
    const TriggerCase cases[] = {
        {"crossing after five", seq({-0.1f, -0.2f, -0.3f, -0.4f, -0.5f, 0.6f}), 5},
        {"zero counts as below", seq({0.0f, 0.2f}), 1},
        {"NaN never starts one", seq({kNaN, 0.2f, 0.3f, -0.1f, 0.4f}), 4},
        {"NaN never ends one", seq({-0.1f, kNaN, -0.2f, 0.3f}), 3},
        {"none in the older half",
         [] {
             std::vector<float> v(32, -0.3f);
             for (std::size_t k = 16; k < 32; ++k) v[k] = 0.4f;
             return v;
         }(),
         0},
    };
    auto rig = panel_rig_new();
    for (const TriggerCase& c : cases) {
        PanelFixture f = fixture();
        std::vector<StereoFrame> frames;
        for (float m : c.mono) frames.push_back({m, m});
        fill_history(*f.history, frames);
        const Traces t = scope_traces(*rig, f);
        ASSERT_EQ(t.left.size(), 480u) << c.name;
        // A 32-frame history shows 16 frames from the trigger. Column 479 shows frame trigger +
        // 479 × 16 / 480 = trigger + 15.
        const std::size_t span = std::min<std::size_t>(16, 32 - c.trigger);
        for (std::size_t i : {std::size_t{0}, std::size_t{479}}) {
            const float m = c.mono[c.trigger + i * span / 480];
            // Any non-finite frame is expected at the centre line.
            const float drawn = std::isfinite(m) ? m : 0.0f;
            EXPECT_NEAR(t.left[i].y, kCy - drawn * kScopeScale, 1e-3) << c.name << " column " << i;
        }
    }
}

// Frames start to start + n − 1 of a sine at 48 kHz, with the right channel leading by phase.
// Advancing start by n keeps the signal continuous across calls.
std::vector<StereoFrame> sine(std::size_t n, std::size_t start, double hz, float amplitude,
                              double phase) {
    std::vector<StereoFrame> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(start + i) / 48000.0;
        frames[i] = {amplitude * static_cast<float>(std::sin(w)),
                     amplitude * static_cast<float>(std::sin(w + phase))};
    }
    return frames;
}

// 800 frames per update move a 1 kHz sine by two thirds of a period, yet
// the trigger puts the same phase at the left edge each time.
TEST(Scope, SineStandsStillAcrossFrames) {
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    MeterEngine meter = meter_new(true, 0, 48000);
    std::vector<Traces> seen;
    // Only updates 12 and 13 are compared, after the history has filled from many updates.
    for (std::size_t update = 0; update < 14; ++update) {
        panel_fixture_feed(f, meter, sine(800, update * 800, 1000, 0.6f, 0.5), 800);
        if (update >= 12) seen.push_back(scope_traces(*rig, f));
    }
    ASSERT_EQ(seen[0].left.size(), 480u);
    ASSERT_EQ(seen[1].left.size(), 480u);
    for (std::size_t i = 0; i < 480; ++i) {
        ASSERT_NEAR(seen[0].left[i].y, seen[1].left[i].y, 1e-3) << i;
        ASSERT_NEAR(seen[0].right[i].y, seen[1].right[i].y, 1e-3) << i;
    }
    // The first column is the first frame after a rising crossing of the
    // mono signal: just above the centre line, at most one sample's rise.
    const float mono = (seen[0].left[0].y + seen[0].right[0].y) * 0.5f;
    EXPECT_LT(mono, kCy);
    // At 1 kHz and 48 kHz a sample advances 2π × 1000 / 48000 ≈ 0.131 rad. An amplitude of 0.6
    // rises at most ≈ 0.079 per sample, inside the 0.08 bound.
    EXPECT_GT(mono, kCy - 0.08f * kScopeScale);
}

TEST(Scope, NonFiniteSamplesAreDrawnAsZero) {
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    // 16 frames: no crossing, columns 60 k to 60 k + 59 show frame k.
    std::vector<StereoFrame> frames(16, {0.5f, 0.5f});
    // Frame 0 has only a NaN left channel, so its right still reads 0.5. Frames 1 and 2 have both
    // channels non-finite, and infinities are expected at zero, not at a clamped ±1.
    frames[0] = {kNaN, 0.5f};
    frames[1] = {kInf, -kInf};
    frames[2] = {-kInf, kNaN};
    fill_history(*f.history, frames);
    const Traces t = scope_traces(*rig, f);
    ASSERT_EQ(t.left.size(), 480u);
    const float zero = kCy, half = kCy - 0.5f * kScopeScale;
    const float left[] = {zero, zero, zero, half}, right[] = {half, zero, zero, half};
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t i = 60 * k + 1; i < 60 * k + 59; ++i) {
            ASSERT_NEAR(t.left[i].y, left[k], 1e-3) << "frame " << k << " column " << i;
            ASSERT_NEAR(t.right[i].y, right[k], 1e-3) << "frame " << k << " column " << i;
        }
    }
}

// --- Goniometer -------------------------------------------------------------

const ImVec2 kCentre{264, 176};
// 148 points: half the 320-point height minus a 12-point margin.
constexpr float kRadius = 320 * 0.5f - 12;
// 148 × cos 45° ≈ 104.65, the offset along each diagonal axis for a full-scale single channel.
constexpr float kQ = 0.70710677f * kRadius;

// Each frame is a 1.5-point square in accent at alpha 90. The squares' centres are returned in
// draw order.
std::vector<ImVec2> dots(PanelRig& rig, PanelFixture& f) {
    panel_rig_draw(rig, {}, f, PanelKind::Goniometer);
    std::vector<ImVec2> out;
    for (const ImRect& q : quads_in(rig.region_list, at_alpha(f.theme.accent, 90))) {
        EXPECT_NEAR(q.GetWidth(), 1.5f, 1e-4);
        EXPECT_NEAR(q.GetHeight(), 1.5f, 1e-4);
        out.push_back(q.GetCenter());
    }
    return out;
}

// An empty newest list means only the dot count is checked.
struct DotCase {
    const char* name;
    std::vector<StereoFrame> frames;  // oldest first
    std::size_t dots;
    std::vector<ImVec2> newest;  // the first dots, newest frame first
};

TEST(Goniometer, DotsOfTheNewestFrames) {
    // A dot sits at x = (R − L) × kQ and y = −(L + R) × kQ from the centre. {1, 0} lands at (−kQ,
    // −kQ), 148 away and kept. {0.7071, 0.7071} rises 148. {0.9, 0.9} would rise 1.8 × kQ ≈ 188
    // and is dropped. For the non-finite case the newest frame becomes {0, 0}, then {0, 0.5}, then
    // {0.5, 0}.
    const DotCase cases[] = {
        {"mono on the M axis", sine(400, 0, 120, 0.5f, 0), 400, {}},
        {"opposite on the side axis", sine(400, 0, 120, 0.5f, std::numbers::pi), 400, {}},
        {"at most 2048", sine(3000, 0, 50, 0.5f, 0.3), 2048, {}},
        {"beyond the plot skipped",
         {{0.9f, 0.9f}, {0.7071f, 0.7071f}, {1.0f, 0.0f}},
         2,
         {{kCentre.x - kQ, kCentre.y - kQ}, {kCentre.x, kCentre.y - 2 * kQ * 0.7071f}}},
        {"non-finite as zero",
         {{0.5f, kNaN}, {kInf, 0.5f}, {-kInf, kNaN}},
         3,
         {kCentre,
          {kCentre.x + kQ * 0.5f, kCentre.y - kQ * 0.5f},
          {kCentre.x - kQ * 0.5f, kCentre.y - kQ * 0.5f}}},
    };
    auto rig = panel_rig_new();
    for (const DotCase& c : cases) {
        PanelFixture f = fixture();
        fill_history(*f.history, c.frames);
        const std::vector<ImVec2> got = dots(*rig, f);
        ASSERT_EQ(got.size(), c.dots) << c.name;
        for (std::size_t i = 0; i < c.newest.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.newest[i].x, 1e-3) << c.name << " dot " << i;
            EXPECT_NEAR(got[i].y, c.newest[i].y, 1e-3) << c.name << " dot " << i;
        }
    }
    // Identical channels stand on the vertical axis, opposite ones on the
    // horizontal one, spread along it.
    for (const auto& [phase, vertical] :
         {std::pair{0.0, true}, std::pair{std::numbers::pi, false}}) {
        PanelFixture f = fixture();
        fill_history(*f.history, sine(400, 0, 120, 0.5f, phase));
        ImRect spread(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (ImVec2 d : dots(*rig, f)) spread.Add(d);
        const float across = vertical ? spread.GetWidth() : spread.GetHeight();
        const float along = vertical ? spread.GetHeight() : spread.GetWidth();
        EXPECT_LT(across, 1e-3f) << phase;
        EXPECT_NEAR(along, 2 * kQ * 1.0f, 0.5f) << phase;
        EXPECT_NEAR(spread.GetCenter().x, kCentre.x, 0.25f) << phase;
        EXPECT_NEAR(spread.GetCenter().y, kCentre.y, 0.25f) << phase;
    }
}

TEST(Goniometer, AxisLabels) {
    struct Label {
        const char* text;
        ImVec2 at;
        float fx, fy;  // where the point lies in the text's rect
    };
    // fx and fy pick the anchor within the label. +L's bottom-right corner sits 4 points beyond
    // the +L axis end, +R's bottom-left 4 beyond +R, and M's bottom-centre 2 above the circle.
    const Label labels[] = {
        {"+L", {kCentre.x - kQ - 4, kCentre.y - kQ - 4}, 1, 1},
        {"+R", {kCentre.x + kQ + 4, kCentre.y - kQ - 4}, 0, 1},
        {"M", {kCentre.x, kCentre.y - kRadius - 2}, 0.5f, 1},
    };
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    panel_rig_draw(*rig, {}, f, PanelKind::Goniometer);
    for (const Label& l : labels) {
        const LoggedText* t = text_in(rig->log, l.text);
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_NEAR(t->rect.Min.x + t->rect.GetWidth() * l.fx, l.at.x, 1e-3) << l.text;
        EXPECT_NEAR(t->rect.Min.y + t->rect.GetHeight() * l.fy, l.at.y, 1e-3) << l.text;
        EXPECT_EQ(t->size, 9.0f);
        EXPECT_EQ(t->color, f.theme.plot_label);
    }
    std::vector<ImRect> phase;
    for (const LoggedText& e : rig->log.entries) {
        if (e.text == "out of phase") phase.push_back(e.rect);
    }
    // Two "out of phase" labels, inset 4 points from the left and right plot edges and centred 10
    // below the centre.
    ASSERT_EQ(phase.size(), 2u);
    EXPECT_FLOAT_EQ(phase[0].Min.x, kMin.x + 4);
    EXPECT_FLOAT_EQ(phase[1].Max.x, kMax.x - 4);
    EXPECT_FLOAT_EQ(phase[0].GetCenter().y, kCentre.y + 10);
    EXPECT_FLOAT_EQ(phase[1].GetCenter().y, kCentre.y + 10);
}

// --- Correlation ------------------------------------------------------------

MeterSnapshot stereo_snapshot(float correlation, float rms_left, float rms_right, float rms_mid,
                              float rms_side) {
    // The initial snapshot with only these five readings replaced.
    MeterSnapshot s = initial_meter_snapshot();
    s.correlation = correlation;
    s.rms_left = rms_left;
    s.rms_right = rms_right;
    s.rms_mid = rms_mid;
    s.rms_side = rms_side;
    return s;
}

// One draw of the panel per pass.
void draw_correlation_times(PanelRig& rig, PanelFixture& f, int draws) {
    // The panel is drawn once per pass against the same fixture, so its smoothed state carries
    // from one pass to the next.
    RigFrame frame;
    frame.passes = draws;
    panel_rig_draw(rig, frame, f, PanelKind::Correlation);
}

struct ReadingCase {
    const char* name;
    MeterSnapshot snapshot;
    const char *correlation, *balance, *width;
};

TEST(Correlation, ConvergesToTheReadings) {
    // Balance uses linear levels: for "right louder", 0.1 and 0.1995 give (0.1995 − 0.1) / 0.2995
    // ≈ +0.33. Width is the side power share: 0.001 / (0.0251 + 0.001) ≈ 4%. With no level at all,
    // width is shown as a dash. 80 draws leave 0.8^80 ≈ 1.8e-8 of the start value.
    const ReadingCase cases[] = {
        {"nothing measured", stereo_snapshot(0, -kInf, -kInf, -kInf, -kInf), "+0.00", "+0.00", "—"},
        {"silence at the floor", stereo_snapshot(0, -120, -120, -120, -120), "+0.00", "+0.00", "—"},
        {"left only", stereo_snapshot(1, -12, -120, -18, -18), "+1.00", "-1.00", "50%"},
        {"right louder", stereo_snapshot(0.8f, -20, -14, -16, -30), "+0.80", "+0.33", "4%"},
        {"out of phase", stereo_snapshot(-1, -12, -12, -120, -12), "-1.00", "+0.00", "100%"},
    };
    auto rig = panel_rig_new();
    for (const ReadingCase& c : cases) {
        PanelFixture f = fixture();
        f.snapshot = c.snapshot;
        draw_correlation_times(*rig, f, 80);
        EXPECT_EQ(texts_of(rig->log),
                  (std::vector<std::string>{"Correlation  (−1 ↔ +1)", c.correlation,
                                            "Balance  L ↔ R", c.balance, "Width", c.width}))
            << c.name;
    }
}

// Each draw moves the smoothed values a fifth of the way: 0.2, then 0.36.
TEST(Correlation, SmoothsByAFifthPerDraw) {
    auto rig = panel_rig_new();
    PanelFixture f = fixture();
    f.snapshot = stereo_snapshot(1, -20, -20, -20, -20);
    draw_correlation_times(*rig, f, 1);
    EXPECT_FLOAT_EQ(f.state->stereo_display.correlation, 0.2f);
    // Equal mid and side give a target width of 0.5, a fifth of which is 0.1.
    EXPECT_FLOAT_EQ(f.state->stereo_display.width, 0.1f);
    draw_correlation_times(*rig, f, 1);
    EXPECT_FLOAT_EQ(f.state->stereo_display.correlation, 0.36f);
    EXPECT_EQ(texts_of(rig->log)[1], "+0.36");
}

struct MarkerCase {
    float correlation;
    Color Theme::*colour;
};

// Row 0's marker at xc + v × (hw − 2), coloured by the value; row 1's in
// plot_trace; row 2 fills from the centre.
TEST(Correlation, GaugeMarkers) {
    // In these cases 0.5 and 1 use series3, 0 uses series_warn, and −0.01 and −1 use
    // series_danger.
    const MarkerCase cases[] = {
        {0.5f, &Theme::series3}, {0.0f, &Theme::series_warn},    {-0.01f, &Theme::series_danger},
        {1.0f, &Theme::series3}, {-1.0f, &Theme::series_danger},
    };
    // kXc = 24 + 480 / 2 is the gauge's centre. kHw is its half width.
    constexpr float kXc = 264, kHw = 232, kRow = 48;  // clamp(320 / 3, 26, 48)
    auto rig = panel_rig_new();
    for (const MarkerCase& c : cases) {
        PanelFixture f = fixture();
        // The display already holds the snapshot's values, so one draw leaves them in place and
        // the shapes reflect known numbers.
        f.state->stereo_display = {c.correlation, -0.5f, 0.25f};
        f.snapshot = stereo_snapshot(c.correlation, -20, -20, -20, -20);
        // Linear 3 against 1 gives balance (1 − 3) / (1 + 3) = −0.5. Mid power 3 against side
        // power 1 gives width 1 / (3 + 1) = 0.25.
        f.snapshot.rms_left = 20 * std::log10(3.0f);  // balance −0.5
        f.snapshot.rms_right = 0;
        f.snapshot.rms_mid = 20 * std::log10(std::sqrt(3.0f));  // width 0.25
        f.snapshot.rms_side = 0;
        draw_correlation_times(*rig, f, 1);
        ASSERT_NEAR(f.state->stereo_display.balance, -0.5f, 1e-6);
        ASSERT_NEAR(f.state->stereo_display.width, 0.25f, 1e-6);

        const auto shape = [&](Color col, const char* what) {
            ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
            for (ImVec2 v : vertices_in(rig->region_list, col)) r.Add(v);
            EXPECT_LT(r.Min.x, r.Max.x) << c.correlation << " " << what;
            return r;
        };
        // Filled shapes' opaque vertices sit half a point inside their edge.
        const ImRect marker = shape(f.theme.*c.colour, "row 0");
        // For 0.5 the marker centre is at 264 + 0.5 × 230 = 379. For −1 it is at 34.
        const float x0 = kXc + c.correlation * (kHw - 2);
        EXPECT_NEAR(marker.GetCenter().x, x0, 1e-3) << c.correlation;
        EXPECT_NEAR(marker.GetWidth(), 3, 0.01) << c.correlation;
        // Row 0's 3-point marker starts 7 below the row top at 31, and its opaque vertices sit at
        // 31.5.
        EXPECT_NEAR(marker.Min.y, kMin.y + 8 + 7 + 0.5f, 0.01) << c.correlation;

        // plot_trace holds row 1's marker and row 2's fill.
        const ImRect trace = shape(f.theme.plot_trace, "rows 1 and 2");
        const float y1 = kMin.y + 8 + kRow, y2 = kMin.y + 8 + 2 * kRow;
        // Row 1's 4-point marker for balance −0.5 spans 147 to 151. Row 2's fill for width 0.25
        // spans 264 ± 58, from 206 to 322. The union runs from 147.5 to 321.5 after the half-point
        // inset.
        EXPECT_NEAR(trace.Min.x, std::min(kXc - 0.5f * (kHw - 2) - 2, kXc - kHw * 0.25f) + 0.5f,
                    0.01);
        EXPECT_NEAR(trace.Max.x, kXc + kHw * 0.25f - 0.5f, 0.01);
        EXPECT_NEAR(trace.Min.y, y1 + 7 + 0.5f, 0.01);
        EXPECT_NEAR(trace.Max.y, y2 + 16 - 0.5f, 0.01);
    }
}

// Readings a meter can give after one bad sample, or that overflow 32-bit
// squares: a step towards a value that is not finite is skipped, and the
// display follows the next clean readings.
TEST(Correlation, NonFiniteReadingsAreSkipped) {
    struct Case {
        const char* name;
        MeterSnapshot bad;
        float width;  // after the bad readings
    };
    // 900 dB is 1e45 in linear terms; its square overflows float but not double, so width still
    // reaches 0.5. Levels of 1e30 dB overflow double, so width steps are skipped and width stays
    // at 0. NaN levels leave it at 0 too, while a bad correlation alone leaves width free to reach
    // 0.5.
    const Case cases[] = {
        {"NaN correlation", stereo_snapshot(kNaN, -20, -20, -20, -20), 0.5f},
        {"infinite correlation", stereo_snapshot(kInf, -20, -20, -20, -20), 0.5f},
        {"NaN levels", stereo_snapshot(0.5f, kNaN, kNaN, kNaN, kNaN), 0},
        {"levels whose 32-bit squares overflow", stereo_snapshot(0.5f, 900, 900, 900, 900), 0.5f},
        {"levels beyond 64 bits", stereo_snapshot(0.5f, 1e30f, 1e30f, 1e30f, 1e30f), 0},
    };
    auto rig = panel_rig_new();
    for (const Case& c : cases) {
        PanelFixture f = fixture();
        f.snapshot = c.bad;
        draw_correlation_times(*rig, f, 80);
        const StereoDisplay& d = f.state->stereo_display;
        EXPECT_TRUE(std::isfinite(d.correlation)) << c.name;
        EXPECT_TRUE(std::isfinite(d.balance)) << c.name;
        EXPECT_NEAR(d.width, c.width, 1e-4) << c.name;
        // Clean readings after the bad ones must bring the shown correlation to −0.40 within 80
        // draws.
        f.snapshot = stereo_snapshot(-0.4f, -14, -20, -20, -26);
        draw_correlation_times(*rig, f, 80);
        EXPECT_EQ(texts_of(rig->log)[1], "-0.40") << c.name;
    }
}

// One NaN and one infinite sample through a real meter, then clean audio:
// the smoothed values stay finite at every draw and follow the meter's
// correlation again within the smoothing's time.
TEST(Correlation, RecoversFromABadSampleThroughTheMeter) {
    // NaN, a positive infinity in either channel, a negative infinity, and both channels infinite.
    const StereoFrame bad_frames[] = {{kNaN, 0.1f}, {kInf, 0.1f}, {0.1f, -kInf}, {kInf, kInf}};
    auto rig = panel_rig_new();
    for (const StereoFrame bad : bad_frames) {
        PanelFixture f = fixture();
        MeterEngine meter = meter_new(true, 0, 48000);
        // Counts frames fed so far. This keeps each sine block continuous with the last and names
        // the position in a failure.
        std::size_t at = 0;
        const auto step = [&](std::vector<StereoFrame> frames) {
            at += frames.size();
            panel_fixture_feed(f, meter, frames, frames.size());
            draw_correlation_times(*rig, f, 1);
            const StereoDisplay& d = f.state->stereo_display;
            ASSERT_TRUE(std::isfinite(d.correlation) && std::isfinite(d.balance) &&
                        std::isfinite(d.width))
                << bad[0] << ", " << bad[1] << " at frame " << at;
        };
        // 30 clean blocks of 720 frames before the bad sample, which sits at frame 300 of the 31st
        // block, then 60 clean blocks.
        for (int i = 0; i < 30; ++i) step(sine(720, at, 440, 0.5f, 0.4));
        std::vector<StereoFrame> with_bad = sine(720, at, 440, 0.5f, 0.4);
        with_bad[300] = bad;
        step(with_bad);
        for (int i = 0; i < 60; ++i) step(sine(720, at, 440, 0.5f, 0.4));
        EXPECT_NEAR(f.state->stereo_display.correlation, f.snapshot.correlation, 1e-3)
            << bad[0] << ", " << bad[1];
        // Equal-amplitude sines 0.4 rad apart should read about cos 0.4 ≈ 0.921.
        EXPECT_NEAR(f.snapshot.correlation, std::cos(0.4f), 0.02);
    }
}

}  // namespace
}  // namespace ostrel
