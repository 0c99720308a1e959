// Loudness, Levels, Meter and Bit Monitor on the draw lists of headless
// frames: bar heights, holds and their timers, texts, cells, and recovery
// from NaN and infinite samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ostrel-ui/panels/level_meter.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

// Non-finite readings are fed throughout to check that every panel falls back to dashes and finite
// geometry instead of printing or plotting them.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The default rig region: the plot rect of a panel without a label above.
const ImVec2 kMin{24, 16};
// The region is 480 by 320 pixels, from (24, 16) to (504, 336); every expected position below is
// derived from these two corners.
const ImVec2 kMax{504, 336};

// The bounding box of the vertices of colour c with x in [x0, x1].
std::optional<ImRect> colour_box(const ImDrawList* list, Color c, float x0 = -FLT_MAX,
                                 float x1 = FLT_MAX) {
    // Colours are compared as packed ImU32, so only vertices of exactly this colour and alpha
    // count. That is why the tests ask for a specific at_alpha value rather than a base colour.
    // The x range gets a 0.01 px tolerance on both sides, and the result is nullopt when no vertex
    // matches.
    const ImU32 want = im_color(c);
    std::optional<ImRect> box;
    for (const ImDrawVert& v : list->VtxBuffer) {
        if (v.col != want || v.pos.x < x0 - 0.01f || v.pos.x > x1 + 0.01f) continue;
        // The first matching vertex seeds a zero-size box; adding it again afterwards leaves the
        // box unchanged.
        if (!box) box = ImRect(v.pos, v.pos);
        box->Add(v.pos);
    }
    return box;
}

// Returns the first entry whose text matches exactly, so with duplicate texts the earliest logged
// one wins; nullptr when none matches.
const LoggedText* find_text(const TextLog& log, const std::string& text) {
    for (const LoggedText& e : log.entries) {
        if (e.text == text) return &e;
    }
    return nullptr;
}

ImVec2 text_point(const LoggedText& e, TextAnchor a) {
    // The anchor's enum value is read as column i / 3 and row i % 3, each stepping half the rect.
    // For example, value 5 gives column 1 (mid width) and row 2 (bottom edge).
    const int i = static_cast<int>(a);
    return {e.rect.Min.x + e.rect.GetWidth() * 0.5f * static_cast<float>(i / 3),
            e.rect.Min.y + e.rect.GetHeight() * 0.5f * static_cast<float>(i % 3)};
}

// A nullopt argument leaves that limit unset on the target, which lets a case have a loudness
// target without a true-peak ceiling or the reverse.
ReferenceTarget target_with(std::optional<float> lufs, std::optional<float> tp) {
    ReferenceTarget t;
    t.id = "test";
    t.name = "Test";
    t.lufs = lufs;
    t.true_peak_max_dbtp = tp;
    return t;
}

// gtest builds a new fixture for each test, so every test starts with a fresh rig, fixture state
// and frame settings.
class LevelPanels : public ::testing::Test {
  protected:
    // The hold, smoothing and history tests pass 1 here, so their expected values step exactly
    // once per call.
    void draw(PanelKind kind, int passes = 2) {
        frame.passes = passes;
        panel_rig_draw(*rig, frame, f, kind);
    }
    // Only the draw list of the most recent draw is returned, so every check reads what the latest
    // call produced.
    const ImDrawList* list() const { return rig->region_list; }

    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    RigFrame frame;
};

// One decimal; what rounds to zero reads "0.0" whatever its sign.
TEST(ReadingText, OneDecimalWithoutASignedZero) {
    // The cases cover rounding at ±0.05. −0.04 rounds to −0.0 but reads "0.0", while −0.06 reads
    // "-0.1". Non-finite values read as a bare dash and drop the unit.
    const struct {
        double v;
        const char* unit;
        const char* text;
    } cases[] = {{-14, " LUFS", "-14.0 LUFS"},
                 {-0.04, " LUFS", "0.0 LUFS"},
                 {-0.0, "", "0.0"},
                 {0.04, "", "0.0"},
                 {-0.06, "", "-0.1"},
                 {kNaN, " dB", "—"},
                 {-kInf, "", "—"}};
    for (const auto& c : cases) EXPECT_EQ(reading_text(c.v, c.unit), c.text) << c.v;
}

TEST(MeterScale, MapsDecibelsPiecewiseThroughTheTicks) {
    struct Case {
        float db, frac;
    };
    // Trace of the cases: +6 dB and above sit at the top (0), and −96 dB and below, −∞ and NaN at
    // the bottom (1). Between the 0 and −12 ticks the fraction runs from 1/12 to 0.25, so −3 gives
    // 1/12 + (1/6)·(3/12) = 0.125 and −9 gives 0.2083. The next pieces run from 0.25 at −12 to
    // 0.625 at −36, then to 1 at −96.
    for (const Case& c :
         {Case{6, 0}, Case{20, 0}, Case{kInf, 0}, Case{0, 1.0f / 12}, Case{-3, 0.125f},
          Case{-9, 0.2083333f}, Case{-12, 0.25f}, Case{-36, 0.625f}, Case{-96, 1}, Case{-200, 1},
          Case{-kInf, 1}, Case{kNaN, 1}}) {
        EXPECT_NEAR(meter_frac(c.db), c.frac, 1e-6f) << c.db;
    }
    // Positive ticks carry an explicit "+"; zero and negative ticks do not.
    EXPECT_EQ(meter_tick_label(6), "+6");
    EXPECT_EQ(meter_tick_label(0), "0");
    EXPECT_EQ(meter_tick_label(-12), "-12");
}

// The Loudness meter: mt = min.y + 40, MH = max.y - 18 - mt.
const MeterSpan kLoudnessMeter{kMin.y + 40, kMax.y - 18 - (kMin.y + 40)};

// Each row becomes one instance of LoudnessBars, named after its name field.
struct LoudnessBarCase {
    const char* name;
    float momentary;
    std::optional<ReferenceTarget> target;
    float line;  // the target line's level
    int alpha;   // the bar's; 0 for no bar
    bool over;   // the danger overlay from the bar's top down to the target
};

// The gtest parameter mix-in is added on top of LevelPanels so each case keeps the shared rig and
// draw helper.
class LoudnessBars : public LevelPanels, public ::testing::WithParamInterface<LoudnessBarCase> {};

// The momentary bar's top, alpha, overlay and hold against the target line,
// from a snapshot held for two frames (the first value is taken at once).
TEST_P(LoudnessBars, StandAgainstTheTarget) {
    // The target must be set before the draw, because the target line and the over test both read
    // it.
    const LoudnessBarCase& c = GetParam();
    f.target = c.target;
    f.snapshot.momentary = c.momentary;
    draw(PanelKind::Loudness);
    const MeterSpan m = kLoudnessMeter;
    // The momentary bar is 22 px wide, from x = 54 to 76.
    const float x0 = kMin.x + 30, x1 = x0 + 22;

    // The search range 50 … 140 covers both bars, so only the target line's colour is found there.
    // Without a loudness target the line sits at −14, including when the target sets only a
    // true-peak ceiling.
    const auto line = colour_box(list(), f.theme.plot_label_strong, kMin.x + 26, kMin.x + 116);
    ASSERT_TRUE(line);
    EXPECT_NEAR((line->Min.y + line->Max.y) / 2, m.y(c.line), 0.01f);

    // The bar's alpha is the case value: 220 at most 1 LU over the line and 255 beyond. With the
    // line at −14, −13 stays at 220 and −12.99 switches to 255.
    const auto top =
        c.alpha ? colour_box(list(), at_alpha(f.theme.accent2, c.alpha), x0, x1) : std::nullopt;
    const auto hold = colour_box(list(), f.theme.plot_text_mid, x0, x1);
    // Silence draws no bar at either alpha, in the base colour, or as a hold.
    if (c.alpha == 0) {
        EXPECT_FALSE(colour_box(list(), at_alpha(f.theme.accent2, 220), x0, x1));
        EXPECT_FALSE(colour_box(list(), f.theme.accent2, x0, x1));
        EXPECT_FALSE(hold);
    } else {
        ASSERT_TRUE(top);
        EXPECT_NEAR(top->Min.y, m.y(c.momentary), 0.01f);
        const auto body = colour_box(list(), at_alpha(f.theme.accent, c.alpha), x0, x1);
        ASSERT_TRUE(body);
        // The body is drawn in the non-2 accent and spans from the bottom of the meter up, across
        // the bar's full 22 px.
        EXPECT_NEAR(body->Max.y, m.bottom(), 0.01f);
        EXPECT_NEAR(body->Min.x, x0, 0.01f);
        EXPECT_NEAR(body->Max.x, x1, 0.01f);
        ASSERT_TRUE(hold);
        // Because the first value is taken at once, the hold starts centred on the momentary level
        // instead of rising to it.
        EXPECT_NEAR((hold->Min.y + hold->Max.y) / 2, m.y(c.momentary), 0.01f);
    }
    // The overlay is found only at alpha 140 in the danger colour. It must appear exactly when the
    // case says the bar is over.
    const auto overlay = colour_box(list(), at_alpha(f.theme.danger, 140), x0, x1);
    EXPECT_EQ(overlay.has_value(), c.over);
    if (overlay && c.over) {
        EXPECT_NEAR(overlay->Min.y, m.y(c.momentary), 0.01f);
        EXPECT_NEAR(overlay->Max.y, m.y(c.line), 0.01f);
    }
}

// Worked cases: −20 against a −23 LUFS target is 3 LU over, giving alpha 255 and an overlay from
// −20 down to −23. A target with only a ceiling keeps the −14 line and the 220 alpha.
INSTANTIATE_TEST_SUITE_P(
    LevelPanels, LoudnessBars,
    ::testing::Values(LoudnessBarCase{"quiet", -23, std::nullopt, -14, 220, false},
                      LoudnessBarCase{"one_lu_over", -13, std::nullopt, -14, 220, false},
                      LoudnessBarCase{"just_over", -12.99f, std::nullopt, -14, 255, true},
                      LoudnessBarCase{"over_target", -20, target_with(-23, -1), -23, 255, true},
                      LoudnessBarCase{"peaks_only_target", -20, target_with(std::nullopt, -1), -14,
                                      220, false},
                      LoudnessBarCase{"silence", -kInf, std::nullopt, -14, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The integrated marker is wider than the bars, on both of them, and only
// for a finite integrated loudness.
TEST_F(LevelPanels, LoudnessMarksTheIntegratedLevelAcrossBothBars) {
    // The two bars start at x = 54 and 88. The marker runs 5 px before and after each 22 px bar
    // (x0 − 5 … x0 + 27) and is 2 px tall about the level.
    const MeterSpan m = kLoudnessMeter;
    // −∞ must remove the marker from both bars, not just leave it at the floor.
    for (float integrated : {-18.0f, -kInf}) {
        f.snapshot.integrated = integrated;
        draw(PanelKind::Loudness);
        for (float x0 : {kMin.x + 30, kMin.x + 64}) {
            const auto marker = colour_box(list(), f.theme.plot_trace, x0 - 5, x0 + 27);
            ASSERT_EQ(marker.has_value(), std::isfinite(integrated)) << x0;
            if (!marker) continue;
            EXPECT_NEAR(marker->Min.x, x0 - 5, 0.01f);
            EXPECT_NEAR(marker->Max.x, x0 + 27, 0.01f);
            EXPECT_NEAR(marker->Min.y, m.y(integrated) - 1, 0.01f);
            EXPECT_NEAR(marker->Max.y, m.y(integrated) + 1, 0.01f);
        }
    }
}

TEST_F(LevelPanels, LoudnessHeaderShowsTheRawReadings) {
    // The header holds four monospace size-15 values in order M, S, I, LRA, at x = 30 + 120·k and
    // y = 39. Their captions share each x.
    struct Case {
        float momentary, short_term, integrated, range;
        const char* texts[4];
    };
    // −120 still reads, while −120.01 and the filter residue far below it read as a dash. LRA of 0
    // reads "0.0", and a NaN LRA reads as a dash.
    for (const Case& c : {Case{-kInf, -kInf, -kInf, 0, {"—", "—", "—", "0.0"}},
                          Case{-9.96f, -14.04f, -23.26f, 7.5f, {"-10.0", "-14.0", "-23.3", "7.5"}},
                          Case{kNaN, -20, -20, kNaN, {"—", "-20.0", "-20.0", "—"}},
                          // What the filters leave in silence is no loudness;
                          // the floor itself still reads.
                          Case{-1592.2f, -2414.3f, -23, 0, {"—", "—", "-23.0", "0.0"}},
                          Case{-120, -120.01f, -23, 0, {"-120.0", "—", "-23.0", "0.0"}}}) {
        f.snapshot.momentary = c.momentary;
        f.snapshot.short_term = c.short_term;
        f.snapshot.integrated = c.integrated;
        f.snapshot.loudness_range = c.range;
        draw(PanelKind::Loudness);
        const char* captions[] = {"M", "S", "I", "LRA"};
        std::vector<const LoggedText*> values;
        // The values are picked by font and size alone, in log order, so the check also requires
        // them to be logged left to right.
        for (const LoggedText& e : rig->log.entries) {
            if (e.family == TextFamily::Monospace && e.size == 15) values.push_back(&e);
        }
        ASSERT_EQ(values.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const float x = kMin.x + 6 + static_cast<float>(k) * 120;
            EXPECT_EQ(values[k]->text, c.texts[k]) << k;
            EXPECT_EQ(values[k]->color, f.theme.plot_text);
            EXPECT_EQ(text_point(*values[k], TextAnchor::LeftCenter), ImVec2(x, kMin.y + 23));
            const LoggedText* caption = find_text(rig->log, captions[k]);
            ASSERT_NE(caption, nullptr) << captions[k];
            EXPECT_EQ(text_point(*caption, TextAnchor::LeftCenter).x, x);
        }
    }
}

// The short-term history: one point per value over the full width, the
// newest at the right edge once the ring is full, gaps (not finite) at the
// bottom of the meter.
TEST_F(LevelPanels, LoudnessHistoryDrawsGapsAtTheFloor) {
    const MeterSpan m = kLoudnessMeter;
    // The history runs from hx = 150 to hx + hw = 500, so hw = 350.
    const float hx = kMin.x + 126, hw = kMax.x - 4 - hx;
    struct Case {
        std::size_t before;  // values in the ring before the draw
        std::size_t drawn;   // points after it (the draw appends one)
    };
    // A ring of 1500 values stays at 1500 after the draw's append, so 1500 is its capacity. An
    // empty ring gains one value but draws no line, because a polyline needs at least two points.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{700, 701}, Case{1500, 1500}}) {
        f.state->short_term_ring.clear();
        for (std::size_t i = 0; i < c.before; ++i) {
            // Each block of ten values holds a −∞ at position 3 and a NaN at position 4; the rest
            // cycle from −30 to −24 dB.
            const float v = i % 10 == 3 ? -kInf : (i % 10 == 4 ? kNaN : -30.0f + (i % 7));
            f.state->short_term_ring.push(v);
        }
        f.snapshot.short_term = -20;
        // −∞ here suppresses the integrated marker, which is drawn in the same colour as the
        // trace.
        f.snapshot.integrated = -kInf;
        draw(PanelKind::Loudness, 1);
        const auto& ring = f.state->short_term_ring;
        // The draw appends the snapshot's short-term value, so the ring grows by one up to its
        // capacity.
        ASSERT_EQ(ring.size(), c.drawn == 0 ? 1 : c.drawn);
        EXPECT_EQ(ring[ring.size() - 1], -20.0f);

        // The polyline's opaque vertices come in pairs about each point.
        const ImU32 trace = im_color(f.theme.plot_trace);
        // Only opaque trace vertices right of hx − 1 are kept, so the bars and marker to the left
        // are excluded.
        std::vector<ImVec2> solid;
        for (const ImDrawVert& v : list()->VtxBuffer) {
            if (v.col == trace && v.pos.x >= hx - 1) solid.push_back(v.pos);
        }
        ASSERT_EQ(solid.size(), 2 * c.drawn);
        for (std::size_t i = 0; i < c.drawn; ++i) {
            // The midpoint of each vertex pair is the point itself.
            const ImVec2 p = (solid[2 * i] + solid[2 * i + 1]) * 0.5f;
            // Non-finite values are expected at −96 dB, which maps to the bottom of the meter
            // (fraction 1).
            const float v = std::isfinite(ring[i]) ? ring[i] : -96.0f;
            // Points are spaced for a full ring of 1500, whatever the fill. Index i sits at hx +
            // i/1499·hw, so a short ring covers only the left part.
            ASSERT_NEAR(p.x, hx + static_cast<float>(i) / 1499 * hw, 0.02f) << i;
            ASSERT_NEAR(p.y, m.y(v), 0.02f) << i;
        }
        if (c.drawn == 1500) {
            // Once the ring is full, its newest value (index 1499) lands exactly on the right
            // edge, at x = 500.
            EXPECT_NEAR((solid[2998].x + solid[2999].x) / 2, hx + hw, 0.02f);
        }
    }
}

// A panel too narrow for the history draws neither it nor its caption; a
// history narrower than its caption is drawn without it.
TEST_F(LevelPanels, LoudnessHistoryNeedsMoreThanTwentyPoints) {
    struct Case {
        float width;
        bool history, caption;
    };
    // The history appears between a 150 and a 151 px wide region, but its caption only appears at
    // 260 px.
    for (const Case& c : {Case{150, false, false}, Case{151, true, false}, Case{260, true, true}}) {
        frame.region_size = ImVec2(c.width, 320);
        draw(PanelKind::Loudness);
        const float hx = kMin.x + 126;
        // The history is detected by the strong label colour right of hx − 1. The target line in
        // that colour ends at x = 140, so it does not count.
        EXPECT_EQ(colour_box(list(), f.theme.plot_label_strong, hx - 1).has_value(), c.history)
            << c.width;
        EXPECT_EQ(find_text(rig->log, "short-term history") != nullptr, c.caption) << c.width;
    }
}

// reading selects which snapshot field to drive, and hold returns a pointer to the matching hold
// in the module state. One test body then serves all four meters.
struct HoldCase {
    const char* name;
    PanelKind kind;
    float MeterSnapshot::*reading;
    float fall;  // dB per second
    float* (*hold)(ModulesState&);
};

class HoldTimers : public LevelPanels, public ::testing::WithParamInterface<HoldCase> {};

// Frames of 250 ms: a hold stays 2 s, then falls at its rate; a reading
// equal to the hold restarts the 2 s; a reading that is not finite lets it
// fall on; a higher one takes it at once.
TEST_P(HoldTimers, HoldForTwoSecondsThenFall) {
    const HoldCase& c = GetParam();
    frame.dt = 0.25;
    // step is one 250 ms frame of fall: 1.5 dB for the loudness holds at 6 dB/s and 3 dB for the
    // levels holds at 12 dB/s.
    const float step = c.fall * 0.25f;
    struct Step {
        float reading;
        float hold;
    };
    // Trace for momentary: −3 is taken at once. Seven frames at −20 keep −3 through 1.75 s, and
    // the 2 s frame falls to −4.5, then to −6.
    std::vector<Step> steps = {{-3, -3}};
    for (int k = 1; k <= 7; ++k) steps.push_back({-20, -3});
    steps.push_back({-20, -3 - step});
    steps.push_back({-20, -3 - 2 * step});
    // A reading exactly equal to the hold restarts its 2 s, so the seven NaN frames after it keep
    // −6.
    steps.push_back({-3 - 2 * step, -3 - 2 * step});  // equal: restarts
    for (int k = 1; k <= 7; ++k) steps.push_back({kNaN, -3 - 2 * step});
    // After the restart, the eighth frame falls again even though the reading is −∞, giving −7.5.
    steps.push_back({-kInf, -3 - 3 * step});
    // +∞ is not taken as a higher reading; the hold keeps falling, to −9.
    steps.push_back({kInf, -3 - 4 * step});
    // A finite reading above the hold replaces it at once.
    steps.push_back({-2, -2});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        f.snapshot.*c.reading = steps[i].reading;
        draw(c.kind, 1);
        ASSERT_FLOAT_EQ(*c.hold(*f.state), steps[i].hold) << i;
    }
}

// The Levels holds index their array in the panel's channel order, left, right, mid, side, so the
// side hold is [3].
INSTANTIATE_TEST_SUITE_P(
    LevelPanels, HoldTimers,
    ::testing::Values(HoldCase{"momentary", PanelKind::Loudness, &MeterSnapshot::momentary, 6,
                               [](ModulesState& s) { return &s.loudness_display.hold_momentary; }},
                      HoldCase{"short_term", PanelKind::Loudness, &MeterSnapshot::short_term, 6,
                               [](ModulesState& s) { return &s.loudness_display.hold_short_term; }},
                      HoldCase{"true_peak_left", PanelKind::Levels, &MeterSnapshot::true_peak_left,
                               12, [](ModulesState& s) { return &s.levels_display.peak_hold[0]; }},
                      HoldCase{"peak_side", PanelKind::Levels, &MeterSnapshot::peak_side, 12,
                               [](ModulesState& s) { return &s.levels_display.peak_hold[3]; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The smoothed values follow by the frame time: 1 − exp(−rate·dt).
TEST_F(LevelPanels, SmoothedValuesFollowByTheFrameTime) {
    struct Case {
        PanelKind kind;
        float MeterSnapshot::*reading;
        float rate;  // per ms
        float* (*smoothed)(ModulesState&);
    };
    // Worked rates for dt = 15.625 ms: 0.05/ms gives a coefficient of 1 − e^−0.781 ≈ 0.542, so −30
    // toward −10 moves to about −19.16. 0.06/ms gives 0.608, and 0.03/ms gives 0.374.
    const Case cases[] = {
        {PanelKind::Loudness, &MeterSnapshot::momentary, 0.05f,
         [](ModulesState& s) { return &s.loudness_display.smoothed_momentary; }},
        {PanelKind::Loudness, &MeterSnapshot::short_term, 0.06f,
         [](ModulesState& s) { return &s.loudness_display.smoothed_short_term; }},
        {PanelKind::Levels, &MeterSnapshot::true_peak_right, 0.03f,
         [](ModulesState& s) { return &s.levels_display.smoothed_peak[1]; }},
        {PanelKind::Levels, &MeterSnapshot::rms_mid, 0.03f,
         [](ModulesState& s) { return &s.levels_display.smoothed_rms[2]; }},
    };
    frame.dt = 0.015625;  // 15.625 ms
    for (const Case& c : cases) {
        // A fresh fixture for each case makes the first reading land exactly, with no earlier
        // smoothed value to blend from.
        f = panel_fixture_new();
        f.snapshot.*c.reading = -30;
        draw(c.kind, 1);
        EXPECT_EQ(*c.smoothed(*f.state), -30.0f);
        f.snapshot.*c.reading = -10;
        draw(c.kind, 1);
        EXPECT_NEAR(*c.smoothed(*f.state), -30 + 20 * (1 - std::exp(-c.rate * 15.625f)), 1e-4f);
        const float held = *c.smoothed(*f.state);
        f.snapshot.*c.reading = kNaN;
        draw(c.kind, 1);
        // A NaN reading must leave the smoothed value where it was, not poison it.
        EXPECT_EQ(*c.smoothed(*f.state), held);
    }
}

// The Levels meter: mt = min.y + 42, MH = max.y - 16 - mt.
const MeterSpan kLevelsMeter{kMin.y + 42, kMax.y - 16 - (kMin.y + 42)};

// Peak bars (translucent, full width) and RMS bars (opaque, inset by 7), the
// hold in danger above −1 dB, and the stem from the hold down to the RMS
// bar on the outer side of each pair.
TEST_F(LevelPanels, LevelsBarsHoldsAndStems) {
    struct Channel {
        float MeterSnapshot::*peak;
        float MeterSnapshot::*rms;
        float peak_db, rms_db;
        bool danger;
        float stem;  // x of the stem relative to x0; NaN for none
    };
    // Channels run L, R, M, S at x0 = 54 + 40·i. −0.5 is above −1 dB and so gets the danger hold;
    // exactly −1.0 does not. Left's stem is 2 px wide at x0 + 29 and right's at x0 − 5, which puts
    // both in the gap between the two bars. The mid case, with peak only 0.05 dB above RMS,
    // expects no stem.
    const Channel channels[] = {
        {&MeterSnapshot::true_peak_left, &MeterSnapshot::rms_left, -0.5f, -20, true, 29},
        {&MeterSnapshot::true_peak_right, &MeterSnapshot::rms_right, -1.0f, -18, false, -5},
        {&MeterSnapshot::peak_mid, &MeterSnapshot::rms_mid, -12, -12.05f, false, kNaN},
        {&MeterSnapshot::peak_side, &MeterSnapshot::rms_side, -kInf, -kInf, false, kNaN},
    };
    for (const Channel& c : channels) {
        f.snapshot.*c.peak = c.peak_db;
        f.snapshot.*c.rms = c.rms_db;
    }
    draw(PanelKind::Levels);
    const MeterSpan m = kLevelsMeter;
    for (int i = 0; i < 4; ++i) {
        const Channel& c = channels[i];
        const float x0 = kMin.x + 30 + 40 * static_cast<float>(i);
        // Peak bars are accent2 at alpha 80 and RMS bars are opaque accent2. Because colours match
        // exactly, the two never mix in one box.
        const auto peak = colour_box(list(), at_alpha(f.theme.accent2, 80), x0, x0 + 26);
        const auto rms = colour_box(list(), f.theme.accent2, x0, x0 + 26);
        const auto hold =
            colour_box(list(), c.danger ? f.theme.plot_danger : f.theme.plot_text_mid, x0, x0 + 26);
        // The stem search is widened to x0 − 6 … x0 + 32 so it reaches stems standing beside the
        // bar.
        const auto stem = colour_box(list(), f.theme.plot_text_soft, x0 - 6, x0 + 32);
        if (!std::isfinite(c.peak_db)) {
            // A −∞ channel draws nothing at all, including no hold at the floor.
            EXPECT_FALSE(peak || rms || hold || stem) << i;
            continue;
        }
        ASSERT_TRUE(peak && rms && hold) << i;
        EXPECT_NEAR(peak->Min.y, m.y(c.peak_db), 0.01f) << i;
        EXPECT_NEAR(peak->Min.x, x0, 0.01f) << i;
        EXPECT_NEAR(peak->Max.x, x0 + 26, 0.01f) << i;
        EXPECT_NEAR(rms->Min.y, m.y(c.rms_db), 0.01f) << i;
        EXPECT_NEAR(rms->Min.x, x0 + 7, 0.01f) << i;
        EXPECT_NEAR(rms->Max.x, x0 + 19, 0.01f) << i;
        EXPECT_NEAR((hold->Min.y + hold->Max.y) / 2, m.y(c.peak_db), 0.01f) << i;
        ASSERT_EQ(stem.has_value(), !std::isnan(c.stem)) << i;
        if (!stem) continue;
        EXPECT_NEAR(stem->Min.x, x0 + c.stem, 0.01f) << i;
        EXPECT_NEAR(stem->Max.x, x0 + c.stem + 2, 0.01f) << i;
        EXPECT_NEAR(stem->Min.y, m.y(c.peak_db), 0.01f) << i;
        EXPECT_NEAR(stem->Max.y, m.y(c.rms_db), 0.01f) << i;
    }
}

TEST_F(LevelPanels, LevelsHeaderAndCeilingLine) {
    struct Case {
        float true_peak_max, rms_left, rms_right, crest, plr;
        std::uint64_t overs_left, overs_right;
        std::optional<ReferenceTarget> target;
        const char* texts[5];
        bool tp_danger, overs_danger;
        float ceiling;
    };
    // RMS shows the larger finite side: −20 with NaN reads −20.0, and −18 with −16.04 reads −16.0.
    // OVERS sums both counters (2 + 1 reads "3") and turns danger when nonzero. Infinite crest
    // reads as a dash, and signed near-zero values read "0.0".
    const Case cases[] = {
        {-0.5f,
         -20,
         kNaN,
         12.26f,
         9.96f,
         0,
         0,
         std::nullopt,
         {"-0.5", "-20.0", "12.3", "10.0", "0"},
         true,
         false,
         -1},
        {-1.0f,
         -18,
         -16.04f,
         6,
         kNaN,
         2,
         1,
         target_with(-14, -2),
         {"-1.0", "-16.0", "6.0", "—", "3"},
         false,
         true,
         -2},
        {-120,
         kNaN,
         kNaN,
         kInf,
         kNaN,
         0,
         0,
         target_with(-14, std::nullopt),
         {"-120.0", "—", "—", "—", "0"},
         false,
         false,
         -1},
        {-0.04f,
         -0.0f,
         -0.04f,
         0.04f,
         -0.04f,
         0,
         0,
         std::nullopt,
         {"0.0", "0.0", "0.0", "0.0", "0"},
         true,
         false,
         -1},
    };
    const char* captions[] = {"TP", "RMS", "CREST", "PLR", "OVERS"};
    for (const Case& c : cases) {
        f.target = c.target;
        f.snapshot.true_peak_max = c.true_peak_max;
        f.snapshot.rms_left = c.rms_left;
        f.snapshot.rms_right = c.rms_right;
        f.snapshot.crest = c.crest;
        f.snapshot.plr = c.plr;
        f.snapshot.overs_left = c.overs_left;
        f.snapshot.overs_right = c.overs_right;
        draw(PanelKind::Levels);
        std::vector<const LoggedText*> values;
        for (const LoggedText& e : rig->log.entries) {
            if (e.family == TextFamily::Monospace && e.size == 15) values.push_back(&e);
        }
        ASSERT_EQ(values.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            // The five values sit at x = 30 + 96·k and y = 39, each with its caption at y = 24.
            const float x = kMin.x + 6 + static_cast<float>(k) * 96;
            EXPECT_EQ(values[k]->text, c.texts[k]) << k;
            EXPECT_EQ(text_point(*values[k], TextAnchor::LeftCenter), ImVec2(x, kMin.y + 23));
            const bool danger = (k == 0 && c.tp_danger) || (k == 4 && c.overs_danger);
            EXPECT_EQ(values[k]->color, danger ? f.theme.series_danger : f.theme.plot_text) << k;
            const LoggedText* caption = find_text(rig->log, captions[k]);
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(text_point(*caption, TextAnchor::LeftCenter), ImVec2(x, kMin.y + 8));
        }
        // The ceiling line is the only vertex set in the strong label colour here. It sits at the
        // target's true-peak maximum, or at −1 dB without one, as in the third case, whose target
        // sets only loudness.
        const auto line = colour_box(list(), f.theme.plot_label_strong);
        ASSERT_TRUE(line);
        EXPECT_NEAR((line->Min.y + line->Max.y) / 2, kLevelsMeter.y(c.ceiling), 0.01f);
        EXPECT_LT(line->GetHeight(), 4.0f);
        // The line ends at x = 214, past the last bar's right edge at 200.
        EXPECT_NEAR(line->Max.x, kMin.x + 190, 0.01f);
    }
}

// The Meter panel: linear from −60 to +6 dB over top = min.y + 4 …
// bottom = max.y − 15, straight from the snapshot.
TEST_F(LevelPanels, MeterShowsRawSamplePeaksAndRms) {
    // left = 50, right = 500, top = 20 and bottom = 321. The y lambda maps −60 … +6 dB linearly
    // over these 301 px and clamps outside that range.
    const float left = kMin.x + 26, right = kMax.x - 4;
    const float top = kMin.y + 4, bottom = kMax.y - 15;
    const auto y = [&](float db) {
        return bottom - std::clamp((db + 60) / 66, 0.0f, 1.0f) * (bottom - top);
    };
    // Two bars of bw = 222 px with a 6 px gap fill the 450 px between left and right.
    const float bw = (right - left - 6) / 2;
    struct Channel {
        float peak, rms;
        const char* text;
    };
    // +8 dB clamps the peak bar to the top but its text still reads "8.0". RMS at −70 is below −60
    // and draws no RMS bar.
    const Channel channels[] = {{-6.04f, -20, "-6.0"}, {8, -70, "8.0"}};
    f.snapshot.sample_peak_left = channels[0].peak;
    f.snapshot.rms_left = channels[0].rms;
    f.snapshot.sample_peak_right = channels[1].peak;
    f.snapshot.rms_right = channels[1].rms;
    draw(PanelKind::Meter);

    for (float d : {6.0f, 0.0f, -12.0f, -24.0f, -36.0f, -48.0f, -60.0f}) {
        const LoggedText* tick = find_text(rig->log, meter_tick_label(d));
        ASSERT_NE(tick, nullptr) << d;
        EXPECT_EQ(tick->family, TextFamily::Monospace);
        EXPECT_EQ(tick->size, 8.0f);
        EXPECT_EQ(tick->color, f.theme.text_faint);
        EXPECT_NEAR(text_point(*tick, TextAnchor::LeftCenter).y, y(d), 1e-4f) << d;
    }
    // The grid line at 0 dB is the only vertex set in the strong grid colour.
    const auto zero = colour_box(list(), f.theme.grid_strong);
    ASSERT_TRUE(zero);
    EXPECT_NEAR((zero->Min.y + zero->Max.y) / 2, y(0), 0.01f);

    for (int i = 0; i < 2; ++i) {
        const Channel& c = channels[i];
        const float x0 = left + static_cast<float>(i) * (bw + 6);
        const auto peak_top = colour_box(list(), at_alpha(f.theme.accent2, 80), x0, x0 + bw);
        ASSERT_TRUE(peak_top) << i;
        EXPECT_NEAR(peak_top->Min.y, y(c.peak), 0.01f) << i;
        const auto rms_top = colour_box(list(), f.theme.accent2, x0, x0 + bw);
        EXPECT_EQ(rms_top.has_value(), c.rms > -60) << i;
        if (rms_top) {
            EXPECT_NEAR(rms_top->Min.y, y(c.rms), 0.01f) << i;
        }

        const LoggedText* value = find_text(rig->log, c.text);
        ASSERT_NE(value, nullptr) << c.text;
        // Each value is right-aligned 2 px inside its bar at y = 328, with the L or R caption
        // left-aligned 2 px in at the same height.
        EXPECT_EQ(text_point(*value, TextAnchor::RightCenter), ImVec2(x0 + bw - 2, kMax.y - 8));
        EXPECT_EQ(value->size, 9.5f);
        EXPECT_EQ(value->family, TextFamily::Monospace);
        EXPECT_EQ(value->color, f.theme.text);
        const LoggedText* caption = find_text(rig->log, i == 0 ? "L" : "R");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(text_point(*caption, TextAnchor::LeftCenter), ImVec2(x0 + 2, kMax.y - 8));
        EXPECT_EQ(caption->size, 8.5f);
    }

    // A −∞ left channel must read as a dash and draw neither its peak bar nor its hold.
    f.snapshot.sample_peak_left = -kInf;
    f.snapshot.rms_left = -kInf;
    draw(PanelKind::Meter);
    EXPECT_NE(find_text(rig->log, "—"), nullptr);
    EXPECT_FALSE(colour_box(list(), at_alpha(f.theme.accent2, 80), left, left + bw));
    EXPECT_FALSE(colour_box(list(), f.theme.plot_text_mid, left, left + bw));
}

std::vector<StereoFrame> sine(double seconds, double amplitude, double hz = 1000) {
    // The sample rate is fixed at 48 kHz and both channels carry the same sine. An amplitude of
    // 0.1 is −20 dBFS peak.
    const std::size_t n = static_cast<std::size_t>(48000 * seconds);
    std::vector<StereoFrame> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000));
        frames[i] = {x, x};
    }
    return frames;
}

// Samples rounded to `bits` (0 for silence), or a full-scale square wave.
struct BitCase {
    const char* name;
    int bits;
    bool square;
    const char* line;
    std::size_t lit_first, lit_last;  // cells lit, inclusive; first > last for none
};

class BitMonitor : public LevelPanels, public ::testing::WithParamInterface<BitCase> {};

TEST_P(BitMonitor, ShowsTheDepthAndLightsTheActiveBits) {
    const BitCase& c = GetParam();
    // A 997 Hz sine at 0.7 feeds every non-square case before it is rounded.
    std::vector<StereoFrame> frames = sine(0.5, 0.7, 997);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A linear congruential generator gives a repeatable dither. Its top 23 bits scaled by
        // 2^−23 · 10^−3 give a value in [0, 0.001), which varies the bits below the rounding step.
        seed = seed * 1664525u + 1013904223u;
        const float dither = static_cast<float>(seed >> 9) / 8388608.0f * 1e-3f;
        if (c.square) {
            // A full-scale square wave switches sign every 48 samples; the expected result is that
            // only cell 0 lights.
            frames[i] = i % 96 < 48 ? StereoFrame{1.0f, 1.0f} : StereoFrame{-1.0f, -1.0f};
        } else if (c.bits == 0) {
            frames[i] = {0.0f, 0.0f};
        } else {
            // scale is 2^(bits − 1), so 16 bits rounds to multiples of 1/32768. The right channel
            // is the negation of the left.
            const float scale = std::ldexp(1.0f, c.bits - 1);
            const float x = std::round((frames[i][0] + dither) * scale) / scale;
            frames[i] = {x, -x};
        }
    }
    MeterEngine meter = meter_new(true, 0, 48000);
    panel_fixture_feed(f, meter, frames);
    draw(PanelKind::BitMonitor);

    const LoggedText* line = find_text(rig->log, c.line);
    ASSERT_NE(line, nullptr) << c.line;
    EXPECT_EQ(line->origin, TextOrigin::Label);
    EXPECT_EQ(line->family, TextFamily::SgBold);
    EXPECT_EQ(line->color, f.theme.plot_text);

    const auto plot = colour_box(list(), f.theme.plot_bg);
    ASSERT_TRUE(plot);
    // Each of the 24 cells is 20 px wide.
    const float cw = (kMax.x - kMin.x) / 24;
    for (std::size_t k = 0; k < 24; ++k) {
        const float x = kMin.x + cw * static_cast<float>(k);
        const bool lit = k >= c.lit_first && k <= c.lit_last;
        // Searching x + 1 … x + cw − 1 keeps a neighbouring cell's edge vertices out of each
        // cell's test.
        EXPECT_EQ(colour_box(list(), f.theme.border, x + 1, x + cw - 1).has_value(), !lit) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LevelPanels, BitMonitor,
    ::testing::Values(BitCase{"silence", 0, false, "48.0 kHz · 2 ch · ≈0-bit", 1, 0},
                      BitCase{"square", 0, true, "48.0 kHz · 2 ch · ≈1-bit", 0, 0},
                      BitCase{"pcm16", 16, false, "48.0 kHz · 2 ch · ≈16-bit", 1, 15},
                      BitCase{"pcm24", 24, false, "48.0 kHz · 2 ch · ≈24-bit", 1, 23}),
    [](const auto& info) { return std::string(info.param.name); });

// Lower cells are dimmer: alpha (act·0.65 + 0.35)·(1 − 0.45·k/23)·255; a
// cell at 0.05 or below is dark. Also the rate, channels and cell numbers.
TEST_F(LevelPanels, BitMonitorCellsDimTowardsTheLowestBit) {
    struct Cell {
        std::size_t k;
        float act;
        int alpha;  // 0 for the border colour
    };
    // Worked alphas: k = 15 at full activity gives (1 − 0.45·15/23)·255 ≈ 180, and k = 23 gives
    // 0.55·255 ≈ 140. k = 3 at 0.5 gives 0.675·0.941·255 ≈ 162, and k = 5 at 0.06 gives
    // 0.389·0.902·255 ≈ 89. An activity of 0.05 falls to the border colour.
    const Cell cells[] = {{0, 1.0f, 255}, {15, 1.0f, 180}, {23, 1.0f, 140},
                          {3, 0.5f, 162}, {5, 0.06f, 89},  {6, 0.05f, 0}};
    f.state->bit_activity.fill(0);
    for (const Cell& c : cells) f.state->bit_activity[c.k] = c.act;
    f.sample_rate = 44100;
    f.snapshot.channels = 1;
    draw(PanelKind::BitMonitor);
    EXPECT_NE(find_text(rig->log, "44.1 kHz · 1 ch · ≈24-bit"), nullptr);

    const float cw = (kMax.x - kMin.x) / 24;
    for (const Cell& c : cells) {
        const float x = kMin.x + cw * static_cast<float>(c.k);
        const Color want =
            c.alpha ? at_alpha(f.theme.accent, static_cast<std::uint8_t>(c.alpha)) : f.theme.border;
        EXPECT_TRUE(colour_box(list(), want, x + 1, x + cw - 1)) << c.k;
    }
    // Cell numbers every fourth cell are centred over cell n − 1; for example, "5" sits at 24 +
    // 20·4 + 10 = 114.
    for (int n : {1, 5, 9, 13, 17, 21}) {
        const LoggedText* label = find_text(rig->log, std::to_string(n));
        ASSERT_NE(label, nullptr) << n;
        EXPECT_FLOAT_EQ(text_point(*label, TextAnchor::CenterCenter).x,
                        kMin.x + cw * static_cast<float>(n - 1) + cw / 2);
    }
    EXPECT_NE(find_text(rig->log, "decoded signal — meaningful for lossless/PCM only"), nullptr);
}

// The Correlation panel is left out of these four; it is drawn separately for its width reading in
// the silence test.
constexpr PanelKind kLevelKinds[] = {PanelKind::Loudness, PanelKind::Levels, PanelKind::Meter,
                                     PanelKind::BitMonitor};

// What every level panel drew this frame: no text reads as a non-finite
// number and no vertex is off the map.
void expect_drawn_finite(const PanelRig& rig, PanelKind kind) {
    for (const LoggedText& e : rig.log.entries) {
        // Text is checked for lowercase "inf" and "nan", so a non-finite value printed as a number
        // fails here.
        EXPECT_EQ(e.text.find("inf"), std::string::npos) << panel_kind_name(kind) << ": " << e.text;
        EXPECT_EQ(e.text.find("nan"), std::string::npos) << panel_kind_name(kind) << ": " << e.text;
    }
    for (const ImDrawVert& v : rig.region_list->VtxBuffer) {
        // ASSERT stops at the first non-finite vertex instead of reporting every vertex of a bad
        // draw.
        ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y)) << panel_kind_name(kind);
    }
}

void expect_display_finite(const ModulesState& s) {
    const LoudnessDisplay& l = s.loudness_display;
    // Both timers must stay finite along with the smoothed values and holds they drive.
    for (float v : {l.smoothed_momentary, l.smoothed_short_term, l.hold_momentary,
                    l.hold_short_term, l.hold_timer_momentary_ms, l.hold_timer_short_term_ms})
        EXPECT_TRUE(std::isfinite(v)) << v;
    const LevelsDisplay& d = s.levels_display;
    for (std::size_t c = 0; c < kLevelChannels; ++c) {
        EXPECT_TRUE(std::isfinite(d.smoothed_peak[c])) << c;
        EXPECT_TRUE(std::isfinite(d.smoothed_rms[c])) << c;
        EXPECT_TRUE(std::isfinite(d.peak_hold[c])) << c;
        EXPECT_TRUE(std::isfinite(d.hold_timer_ms[c])) << c;
    }
}

// Every reading NaN, +∞ or −∞ (and a target and rate to match): the panels
// draw finite geometry and "—", over a state that held finite values.
TEST_F(LevelPanels, NonFiniteReadingsDrawAsDashes) {
    // Drawing once with −18 first leaves the state holding finite values for the bad readings to
    // act on.
    f.snapshot.momentary = f.snapshot.short_term = f.snapshot.integrated = -18;
    draw(PanelKind::Loudness);
    draw(PanelKind::Levels);
    for (float bad : {kNaN, kInf, -kInf}) {
        MeterSnapshot& s = f.snapshot;
        for (float* v : {&s.true_peak_left,
                         &s.true_peak_right,
                         &s.rms_left,
                         &s.rms_right,
                         &s.sample_peak_left,
                         &s.sample_peak_right,
                         &s.momentary,
                         &s.short_term,
                         &s.integrated,
                         &s.loudness_range,
                         &s.true_peak_max_left,
                         &s.true_peak_max_right,
                         &s.true_peak_max,
                         &s.rms_mid,
                         &s.rms_side,
                         &s.peak_mid,
                         &s.peak_side,
                         &s.crest,
                         &s.plr,
                         &s.correlation})
            *v = bad;
        // The target and sample rate get the same bad value, so every input to each panel is
        // non-finite at once.
        f.target = target_with(bad, bad);
        f.sample_rate = bad;
        for (PanelKind kind : kLevelKinds) {
            draw(kind);
            expect_drawn_finite(*rig, kind);
        }
        // A non-finite rate reads as a dash before "kHz".
        EXPECT_NE(find_text(rig->log, "— kHz · 2 ch · ≈0-bit"), nullptr);
    }
    expect_display_finite(*f.state);
}

// One NaN and one infinite sample in a −20 dBFS sine: while clean audio
// follows, every panel draws finite geometry and finite numbers or "—", the
// smoothed values and holds stay finite, and after the user's reset every
// reading is a number again.
TEST_F(LevelPanels, OneBadSampleNeverBlanksThePanels) {
    MeterEngine meter = meter_new(true, 0, 48000);
    // The bad samples fall at exactly 1 s (left channel) and 10 samples later (right channel) in a
    // 2 s tone.
    std::vector<StereoFrame> audio = sine(2, 0.1);
    audio[48000][0] = kNaN;
    audio[48010][1] = kInf;
    const std::vector<StereoFrame> clean = sine(0.1, 0.1);
    auto run = [&](std::span<const StereoFrame> frames) {
        // Chunks of 800 frames are 1/60 s at 48 kHz, and every panel is drawn after each chunk.
        for (std::size_t at = 0; at < frames.size(); at += 800) {
            panel_fixture_feed(f, meter,
                               frames.subspan(at, std::min<std::size_t>(800, frames.size() - at)));
            for (PanelKind kind : kLevelKinds) {
                draw(kind, 1);
                expect_drawn_finite(*rig, kind);
            }
        }
    };
    run(audio);
    // Each clean run is 0.1 s, so 40 runs add 4 s of audio after the bad samples.
    for (int i = 0; i < 40; ++i) run(clean);
    expect_display_finite(*f.state);

    // Resetting both the meter and the display state is expected to bring back readings, which the
    // dash check below requires.
    meter_reset_measurement(meter);
    modules_state_reset(*f.state);
    for (int i = 0; i < 40; ++i) run(clean);
    expect_display_finite(*f.state);
    for (PanelKind kind : {PanelKind::Loudness, PanelKind::Levels, PanelKind::Meter}) {
        draw(kind);
        EXPECT_EQ(find_text(rig->log, "—"), nullptr) << panel_kind_name(kind);
    }
    EXPECT_NEAR(f.snapshot.integrated, -20.0f, 0.2f);
    EXPECT_NEAR(f.state->loudness_display.smoothed_short_term, -20.0f, 0.2f);
    // A sine's RMS is 3 dB under its peak, so the left RMS of the 0.1 tone is about −23 dBFS while
    // the loudness reads about −20.
    EXPECT_NEAR(f.state->levels_display.smoothed_rms[0], -23.0f, 0.2f);
}

// The monospace values of a panel's header, left to right.
std::vector<std::string> header_values(const TextLog& log) {
    std::vector<std::string> out;
    // This depends on the header values being the only monospace size-15 text, logged left to
    // right.
    for (const LoggedText& e : log.entries)
        if (e.family == TextFamily::Monospace && e.size == 15) out.push_back(e.text);
    return out;
}

// A −20 dBFS tone, then digital silence, through the meter: within a second
// M reads "—"; once the averages have decayed the loudness, the crest and
// the width read "—" and the RMS the floor, never the filters' residue. DC
// has no loudness but a level.
TEST_F(LevelPanels, DigitalSilenceReadsAsSilence) {
    MeterEngine meter = meter_new(true, 0, 48000);
    std::vector<StereoFrame> audio = sine(3, 0.1);
    const std::vector<StereoFrame> second(48000, StereoFrame{0, 0});
    panel_fixture_feed(f, meter, audio);
    // One second of silence after the 3 s tone is enough for M to read a dash.
    panel_fixture_feed(f, meter, second);
    draw(PanelKind::Loudness);
    EXPECT_EQ(header_values(rig->log)[0], "—");
    // Eleven more seconds of silence are fed before S is checked.
    for (int s = 0; s < 11; ++s) panel_fixture_feed(f, meter, second);

    draw(PanelKind::Loudness);
    const auto loudness = header_values(rig->log);
    EXPECT_EQ(loudness[0], "—");
    EXPECT_EQ(loudness[1], "—");
    // The integrated value keeps the tone's −20 instead of falling into the silence.
    EXPECT_NEAR(f.snapshot.integrated, -20.0f, 0.3f) << "the integrated value keeps the tone";
    draw(PanelKind::Levels);
    const auto levels = header_values(rig->log);
    // RMS reads the −120 floor while CREST, at index 2, reads a dash.
    EXPECT_EQ(levels[1], "-120.0");
    EXPECT_EQ(levels[2], "—");
    for (const float v : {f.snapshot.rms_left, f.snapshot.rms_mid, f.snapshot.rms_side,
                          f.snapshot.sample_peak_left, f.snapshot.true_peak_left})
        EXPECT_GE(v, -120.0f);
    draw(PanelKind::Correlation);
    ASSERT_FALSE(rig->log.entries.empty());
    // The width reading is the last text the Correlation panel logs.
    EXPECT_EQ(rig->log.entries.back().text, "—") << "width";

    // Two seconds at full-scale DC read as no loudness but as a level: RMS 0 dB and crest 0 dB,
    // since the peak equals the RMS.
    const std::vector<StereoFrame> dc(48000 * 2, StereoFrame{1, 1});
    panel_fixture_feed(f, meter, dc);
    draw(PanelKind::Loudness);
    EXPECT_EQ(header_values(rig->log)[0], "—");
    draw(PanelKind::Levels);
    EXPECT_NEAR(f.snapshot.rms_left, 0.0f, 0.01f);
    EXPECT_NEAR(f.snapshot.crest, 0.0f, 0.01f);
    EXPECT_NE(header_values(rig->log)[2], "—");
}

// A −20 dBFS tone, then digital silence, drawn every 100 ms: CREST reads the
// tone's 3.0, then a level of at least 0 or "—", never below 0.
TEST_F(LevelPanels, CrestNeverReadsBelowZeroAfterAToneStops) {
    MeterEngine meter = meter_new(true, 0, 48000);
    panel_fixture_feed(f, meter, sine(5, 0.1));
    draw(PanelKind::Levels);
    // A sine's crest is √2, or 3.01 dB, which reads "3.0".
    EXPECT_EQ(header_values(rig->log)[2], "3.0");
    // 4800 frames are 100 ms at 48 kHz, and 80 steps cover 8 s of silence.
    const std::vector<StereoFrame> silence(4800, StereoFrame{0, 0});
    std::vector<std::string> below;
    for (int i = 1; i <= 80; ++i) {
        panel_fixture_feed(f, meter, silence);
        draw(PanelKind::Levels, 1);
        const std::string crest = header_values(rig->log)[2];
        if (crest.starts_with('-'))
            below.push_back(crest + " at " + std::to_string(i * 100) + " ms");
    }
    // gtest evaluates the streamed message only on failure, when below is non-empty, so front() is
    // then valid.
    EXPECT_TRUE(below.empty()) << below.front();
    // By the end of 8 s of silence, CREST must have settled on a dash.
    EXPECT_EQ(header_values(rig->log)[2], "—");
}

}  // namespace
}  // namespace ostrel
