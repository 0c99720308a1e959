// Track Info, Processing Advisor and Overview on headless frames: their
// texts and where they land, and the Overview's shapes read back from the
// draw list by colour (a probe theme gives every slot its own colour).
#include "ostrel-ui/panels/file_panels.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

// Infinite and NaN values that feed the panels' guards against non-finite readings.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every slot a colour of its own, so a vertex's colour names its slot.
Theme probe_theme() {
    // The theme is first copied from a built-in one, so any slot the loop does not cover still
    // holds a real colour.
    Theme t = theme_by_name("aurora");
    // A pointer to member for each Color slot, so one loop can overwrite all of them.
    Color Theme::*const slots[] = {&Theme::bg0,
                                   &Theme::bg1,
                                   &Theme::bg2,
                                   &Theme::border,
                                   &Theme::grid,
                                   &Theme::grid_strong,
                                   &Theme::text,
                                   &Theme::text_dim,
                                   &Theme::text_faint,
                                   &Theme::accent,
                                   &Theme::accent_soft,
                                   &Theme::accent2,
                                   &Theme::warn,
                                   &Theme::danger,
                                   &Theme::plot_bg,
                                   &Theme::plot_border,
                                   &Theme::plot_grid,
                                   &Theme::plot_grid_strong,
                                   &Theme::plot_text,
                                   &Theme::plot_label,
                                   &Theme::plot_trace,
                                   &Theme::series1,
                                   &Theme::series2,
                                   &Theme::series3,
                                   &Theme::series_warn,
                                   &Theme::series_danger,
                                   &Theme::series2_fill,
                                   &Theme::series4,
                                   &Theme::plot_text_soft,
                                   &Theme::plot_text_mid,
                                   &Theme::plot_label_strong,
                                   &Theme::plot_danger};
    int i = 0;
    for (auto slot : slots) {
        // The red channel 10 + 7i runs from 10 to 227 across the 32 slots and is different for
        // each, so no two slots can share a colour.
        t.*slot = color_opaque(static_cast<std::uint8_t>(10 + 7 * i),
                               static_cast<std::uint8_t>(240 - 5 * i),
                               static_cast<std::uint8_t>((37 * i) % 256));
        ++i;
    }
    return t;
}

// Builds a target in which either limit may be absent or non-finite, which exercises the filtering
// in target_limits.
ReferenceTarget make_target(std::string name, std::optional<float> lufs,
                            std::optional<float> true_peak) {
    ReferenceTarget t;
    t.id = "test";
    t.name = std::move(name);
    t.lufs = lufs;
    t.true_peak_max_dbtp = true_peak;
    return t;
}

FileAnalysis make_file() {
    FileAnalysis a;
    a.name = "take.wav";
    a.path = "/music/take.wav";
    a.codec = "PCM";
    a.duration = 119.6;
    // 5242880 bytes divided by 1048576 is exactly 5.0, which the expected "5.0 MB" text relies on.
    // A duration of 119.6 s appears as "2:00".
    a.file_size = 5242880;
    a.bitrate_kbps = 351;
    a.integrated = -14.3;
    a.plr = 13.3f;
    return a;
}

class FilePanels : public ::testing::Test {
  protected:
    // Each test gets a fresh rig, so the text log and the draw list hold only what that test
    // draws.
    void SetUp() override {
        rig = panel_rig_new();
        f.theme = probe_theme();
    }

    // Draws one panel kind into the rig's region with the fixture's current state. The tests
    // change the fixture between calls to draw again.
    void draw(PanelKind kind) { panel_rig_draw(*rig, frame, f, kind); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const LoggedText& e : rig->log.entries) out.push_back(e.text);
        return out;
    }

    // Returns the first log entry whose text matches exactly, or null. Tests that need a later
    // duplicate search the log themselves.
    const LoggedText* text(std::string_view s) const {
        for (const LoggedText& e : rig->log.entries)
            if (e.text == s) return &e;
        return nullptr;
    }

    // Positions of the vertices drawn in exactly this colour (the solid part
    // of a shape; antialiasing fringes are transparent).
    std::vector<ImVec2> solid(Color c) const {
        // The fixture compares the packed colour exactly, so a shape's solid vertices can be told
        // apart by the colour of the slot that painted them.
        const ImU32 want = im_color(c);
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : rig->region_list->VtxBuffer)
            if (v.col == want) out.push_back(v.pos);
        return out;
    }

    // Covers every vertex in the region's draw list, whatever its colour.
    bool all_vertices_finite() const {
        return std::all_of(
            rig->region_list->VtxBuffer.begin(), rig->region_list->VtxBuffer.end(),
            [](const ImDrawVert& v) { return std::isfinite(v.pos.x) && std::isfinite(v.pos.y); });
    }

    std::unique_ptr<PanelRig> rig;
    PanelFixture f = panel_fixture_new();
    RigFrame frame;
};

// --- shared pieces -------------------------------------------------------

TEST(GaugeArc, SweepsTwoHundredFortyDegreesClockwiseOpenAtTheBottom) {
    struct Case {
        float f0, f1;
        float first_deg, last_deg;
    };
    const ImVec2 c(100, 100);
    // For example, fraction 0.25 gives 0.25 × 240 + 150 = 210°. The 0-to-0 case checks that an
    // empty span puts every point at the start angle.
    for (const Case& k : {Case{0, 1, 150, 390}, Case{0, 0.5f, 150, 270},
                          Case{0.25f, 0.75f, 210, 330}, Case{0, 0, 150, 150}}) {
        const GaugeArc arc = gauge_arc(c, 50, k.f0, k.f1);
        for (auto [point, deg] :
             {std::pair{arc.front(), k.first_deg}, std::pair{arc.back(), k.last_deg}}) {
            const float a = deg * std::numbers::pi_v<float> / 180;
            EXPECT_NEAR(point.x, c.x + 50 * std::cos(a), 1e-3) << k.f0 << " " << k.f1;
            EXPECT_NEAR(point.y, c.y + 50 * std::sin(a), 1e-3) << k.f0 << " " << k.f1;
        }
        // Evenly spaced: the middle point halfway in angle.
        const float mid = (k.first_deg + k.last_deg) / 2 * std::numbers::pi_v<float> / 180;
        // Index 24 of 48 segments is the midpoint. Only y is checked here, because the midpoint
        // angle of 150° and 390° is 270°, and there y alone tells the direction.
        EXPECT_NEAR(arc[kGaugeSegments / 2].y, c.y + 50 * std::sin(mid), 1e-3);
    }
    // Fraction 0.5 is straight up: y points down on screen.
    EXPECT_NEAR(gauge_arc(c, 50, 0, 0.5f).back().y, 50, 1e-3);
}

// --- Track Info ----------------------------------------------------------

struct TrackInfoCase {
    const char* label;
    std::optional<FileAnalysis> file;
    std::optional<ReferenceTarget> target;
    // The rows of the first block, flattened in the order the log records them.
    std::vector<std::string> first_block;  // name, value, name, value, ...
};

class TrackInfoRows : public FilePanels, public ::testing::WithParamInterface<TrackInfoCase> {};

// The three blocks' texts in order, names at the left and values 108
// points in on the same line, rows 17 points apart; the live blocks also
// while a file is loaded. No frame and nothing outside the region.
TEST_P(TrackInfoRows, ShowTheFileTheTargetAndTheLiveMeasurement) {
    const TrackInfoCase& c = GetParam();
    f.analysis = c.file;
    f.target = c.target;
    // These live readings round to the expected texts: −23.04 gives "-23.0 LUFS", −1.52 gives
    // "-1.5 dBTP", 3.01 gives "3.0 dB", and a rate of 44100 gives "44.1 kHz".
    f.snapshot.integrated = -23.04f;
    f.snapshot.true_peak_max = -1.52f;
    f.snapshot.crest = 3.01f;
    f.snapshot.plr = 21.5f;
    f.snapshot.channels = 2;
    f.snapshot.overs_left = 3;
    f.snapshot.overs_right = 0;
    f.sample_rate = 44100;
    draw(PanelKind::TrackInfo);

    std::vector<std::string> want = c.first_block;
    for (const char* s : {"Integrated / TP", "-23.0 LUFS", " / ", "-1.5 dBTP", "Crest / PLR",
                          "3.0 dB / 21.5 dB", "Channels", "2 ch · 44.1 kHz", "Overs", "3 / 0"})
        want.emplace_back(s);
    EXPECT_EQ(texts(), want);

    const auto& log = rig->log.entries;
    // Each row of the first block logs exactly one name and one value.
    const std::size_t first_rows = c.first_block.size() / 2;
    ASSERT_EQ(log.size(), want.size());
    const float left = frame.region_pos.x;
    for (std::size_t i = 0; i < first_rows; ++i) {
        const LoggedText& name = log[2 * i];
        const LoggedText& value = log[2 * i + 1];
        EXPECT_EQ(name.rect.Min.x, left) << name.text;
        EXPECT_EQ(name.color, f.theme.plot_label) << name.text;
        EXPECT_EQ(name.size, 11.0f);
        EXPECT_EQ(value.rect.Min.x, left + 108) << value.text;
        EXPECT_EQ(value.family, TextFamily::Monospace) << value.text;
        EXPECT_EQ(value.color, f.theme.plot_text) << value.text;
        // Row i's centre is 17i + 8.5 below the region's top: 8.5, 25.5, 42.5, and so on.
        EXPECT_FLOAT_EQ(name.rect.GetCenter().y, frame.region_pos.y + 17.0f * i + 8.5f);
        EXPECT_FLOAT_EQ(value.rect.GetCenter().y, name.rect.GetCenter().y);
    }
    // The live rows come below, each block under the previous one.
    const std::size_t second = c.first_block.size(), third = second + 4;
    // log[second − 2] is the name of the first block's last row. The live block must start at
    // least one row height below it.
    EXPECT_GE(log[second].rect.GetCenter().y - log[second - 2].rect.GetCenter().y, 17.0f);
    EXPECT_GE(log[third].rect.GetCenter().y - log[second].rect.GetCenter().y, 17.0f);
    // The third block has three rows (Crest / PLR, Channels, Overs), with their values at the
    // shared column offset.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(log[third + 2 * i].rect.GetCenter().y,
                        log[third].rect.GetCenter().y + 17.0f * i);
        EXPECT_EQ(log[third + 2 * i + 1].rect.Min.x, left + 108);
    }

    // The Overview paints a plot_bg frame, so finding no vertex of that colour here shows that
    // Track Info draws none.
    EXPECT_TRUE(solid(f.theme.plot_bg).empty()) << "Track Info has no frame";
    for (const ImDrawCmd& cmd : rig->region_list->CmdBuffer) {
        // Commands with no elements draw nothing, so their clip rects are not checked.
        if (cmd.ElemCount == 0) continue;
        EXPECT_GE(cmd.ClipRect.x, rig->region_clip.Min.x);
        EXPECT_LE(cmd.ClipRect.z, rig->region_clip.Max.x);
    }
}

FileAnalysis tagged_file() {
    FileAnalysis a = make_file();
    a.title = "Northern Lights";
    a.artist = "The Band";
    return a;
}

// 48000 non-finite samples should produce the "Samples" row that reports them as read as silence.
FileAnalysis file_with_non_numbers() {
    FileAnalysis a = make_file();
    a.non_finite_samples = 48000;
    return a;
}

// 5.1: the figures cover its first two channels.
FileAnalysis surround_file() {
    FileAnalysis a = tagged_file();
    a.channels = 6;
    return a;
}

// Without a bitrate, the File row ends at the size: 59.4 s shows as "0:59", and 734003 bytes as
// about 0.70 MiB shows as "0.7 MB".
FileAnalysis untagged_file() {
    FileAnalysis a = make_file();
    a.codec = "FLAC";
    a.duration = 59.4;
    a.file_size = 734003;
    a.bitrate_kbps.reset();
    return a;
}

// The last argument names each instance after its label, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(
    FilePanels, TrackInfoRows,
    ::testing::Values(
        TrackInfoCase{
            "no_file_no_target", std::nullopt, std::nullopt, {"Target", "—", "Limits", "—"}},
        TrackInfoCase{"tagged_file_and_target",
                      tagged_file(),
                      make_target("Spotify", -14.0f, -1.0f),
                      {"Title", "Northern Lights", "Artist", "The Band", "File",
                       "PCM · 2:00 · 5.0 MB · 351 kbps", "Target", "Spotify", "Limits",
                       "-14.0 LUFS · ≤ -1.0 dBTP"}},
        TrackInfoCase{"untagged_file_loudness_only_target",
                      untagged_file(),
                      make_target("Loud", -14.0f, std::nullopt),
                      {"Title", "take.wav", "File", "FLAC · 0:59 · 0.7 MB", "Target", "Loud",
                       "Limits", "-14.0 LUFS · ≤ —"}},
        TrackInfoCase{"file_with_samples_that_were_not_numbers",
                      file_with_non_numbers(),
                      std::nullopt,
                      {"Title", "take.wav", "File", "PCM · 2:00 · 5.0 MB · 351 kbps", "Samples",
                       "48000 samples were not numbers and were read as silence", "Target", "—",
                       "Limits", "—"}},
        TrackInfoCase{"surround_file_says_which_channels_were_measured",
                      surround_file(),
                      std::nullopt,
                      {"Title", "Northern Lights", "Artist", "The Band", "File",
                       "PCM · 2:00 · 5.0 MB · 351 kbps", "Analysis", "channels 1–2 of 6 measured",
                       "Target", "—", "Limits", "—"}},
        TrackInfoCase{"peak_only_target",
                      std::nullopt,
                      make_target("CD", std::nullopt, -0.3f),
                      {"Target", "CD", "Limits", "— · ≤ -0.3 dBTP"}},
        TrackInfoCase{"target_with_nan_loudness",
                      std::nullopt,
                      make_target("Odd", kNaN, -1.0f),
                      {"Target", "Odd", "Limits", "— · ≤ -1.0 dBTP"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The true peak turns danger above the target's limit plus 0.1, or above
// −0.9 dBTP without one; its parts follow each other on the line.
TEST_F(FilePanels, TrackInfoTruePeakColourAndParts) {
    struct Case {
        std::optional<float> ceiling;  // none: no target
        float true_peak;
        bool danger;
        const char* text;
    };
    // With no target, the danger threshold is −0.9 dBTP, so −0.95 stays plain and −0.85 turns
    // danger, although both print as "-0.9 dBTP". With a −2 limit, the threshold is −1.9. A NaN
    // peak prints "—" and is never danger.
    for (const Case& c :
         {Case{std::nullopt, -0.95f, false, "-0.9 dBTP"},
          Case{std::nullopt, -0.85f, true, "-0.9 dBTP"}, Case{-2.0f, -1.95f, false, "-2.0 dBTP"},
          Case{-2.0f, -1.85f, true, "-1.9 dBTP"}, Case{-1.0f, kNaN, false, "—"}}) {
        if (c.ceiling) {
            f.target = make_target("T", -14.0f, *c.ceiling);
        } else {
            f.target.reset();
        }
        f.snapshot.true_peak_max = c.true_peak;
        draw(PanelKind::TrackInfo);
        const LoggedText* label = text("Integrated / TP");
        ASSERT_NE(label, nullptr);
        const auto& log = rig->log.entries;
        // Pointer subtraction gives the label's index in the log, and the row's three value parts
        // follow it.
        const std::size_t at = static_cast<std::size_t>(label - log.data());
        ASSERT_GE(log.size(), at + 4);
        const LoggedText &integrated = log[at + 1], &slash = log[at + 2], &tp = log[at + 3];
        EXPECT_EQ(integrated.rect.Min.x, frame.region_pos.x + 108);
        EXPECT_EQ(integrated.color, f.theme.plot_trace);
        EXPECT_EQ(slash.text, " / ");
        EXPECT_EQ(slash.color, f.theme.plot_label);
        // Each part starts exactly where the one before it ends, so the three texts read as a
        // single line.
        EXPECT_EQ(slash.rect.Min.x, integrated.rect.Max.x);
        EXPECT_EQ(tp.rect.Min.x, slash.rect.Max.x);
        EXPECT_EQ(tp.text, c.text) << c.true_peak;
        EXPECT_EQ(tp.color, c.danger ? f.theme.danger : f.theme.plot_text) << c.true_peak;
        EXPECT_EQ(tp.family, TextFamily::Monospace);
    }
}

// Silence, as the meter starts: −∞ integrated and a NaN crest and PLR read
// "—".
TEST_F(FilePanels, TrackInfoInSilence) {
    // The meter's starting snapshot gives −∞ integrated and NaN crest and PLR, which show as "—".
    // Its peak floor prints as "-120.0 dBTP", and the fixture's default stereo 48 kHz fills the
    // Channels row.
    f.snapshot = initial_meter_snapshot();
    draw(PanelKind::TrackInfo);
    const std::vector<std::string> want{
        "Target",      "—",           "Limits", "—",        "Integrated / TP", "—",     " / ",
        "-120.0 dBTP", "Crest / PLR", "— / —",  "Channels", "2 ch · 48.0 kHz", "Overs", "0 / 0"};
    EXPECT_EQ(texts(), want);
}

// --- Processing Advisor --------------------------------------------------

struct AdvisorCase {
    const char* verdict;
    char severity;  // 'o', 'w', 'b'
    float integrated, short_term, true_peak;
    std::optional<ReferenceTarget> target;
};

class AdvisorVerdicts : public FilePanels, public ::testing::WithParamInterface<AdvisorCase> {};

// The verdict in the severity's colour, bold at 16 points, after a dot of
// the same colour centred on its line.
TEST_P(AdvisorVerdicts, ShowTheVerdictInItsSeverityColour) {
    const AdvisorCase& c = GetParam();
    f.snapshot.integrated = c.integrated;
    f.snapshot.short_term = c.short_term;
    f.snapshot.true_peak_max = c.true_peak;
    f.target = c.target;
    draw(PanelKind::ProcessingAdvisor);
    // Each severity letter maps to one series slot, and the expected verdict colour is taken from
    // that slot.
    const Color want = c.severity == 'o'   ? f.theme.series3
                       : c.severity == 'w' ? f.theme.series_warn
                                           : f.theme.series_danger;
    ASSERT_FALSE(rig->log.entries.empty());
    const LoggedText& verdict = rig->log.entries.front();
    EXPECT_EQ(verdict.text, c.verdict);
    EXPECT_EQ(verdict.color, want);
    EXPECT_EQ(verdict.size, 16.0f);
    EXPECT_EQ(verdict.family, TextFamily::SgBold);
    EXPECT_EQ(verdict.origin, TextOrigin::Label);

    // The rect starts inverted (Min at +FLT_MAX, Max at −FLT_MAX), so the first Add sets both
    // corners to that vertex.
    ImRect dot(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    // The verdict's own glyphs share the colour, so only vertices left of the text count as the
    // dot.
    for (ImVec2 v : solid(want))
        if (v.x < verdict.rect.Min.x) dot.Add(v);
    const float left = frame.region_pos.x;
    EXPECT_NEAR(dot.GetCenter().x, left + 6, 0.5f);
    EXPECT_NEAR(dot.GetCenter().y, verdict.rect.GetCenter().y, 0.5f);
    // A radius of 6 gives a 12-point disc, and with the solid vertices half a point in on each
    // side that leaves 11.
    EXPECT_NEAR(dot.GetWidth(), 11, 0.6f);  // radius 6, the solid part half a point in
    EXPECT_GT(verdict.rect.Min.x, left + 12);
}

INSTANTIATE_TEST_SUITE_P(
    FilePanels, AdvisorVerdicts,
    ::testing::Values(
        AdvisorCase{"Source clipping", 'b', -14, -14, -0.1f, std::nullopt},
        AdvisorCase{"Too hot", 'b', -14, -14, -0.8f, make_target("Low", -14.0f, -4.0f)},
        AdvisorCase{"A bit hot", 'w', -14, -14, -0.11f, make_target("S", -14.0f, -1.0f)},
        AdvisorCase{"Quiet source", 'w', -21, -21, -1.4f, make_target("S", -14.0f, -1.0f)},
        AdvisorCase{"Louder than target", 'w', -11, -11, -2, make_target("S", -14.0f, -1.0f)},
        AdvisorCase{"Good to go", 'o', -12, -12, -2, make_target("S", -14.0f, -1.0f)},
        // Without a target: −12 LUFS and −1 dBTP.
        AdvisorCase{"Louder than target", 'w', -9, -9, -3, std::nullopt},
        AdvisorCase{"A bit hot", 'w', -12, -12, -0.4f, std::nullopt},
        // A non-finite target loudness is no loudness: the fallback holds.
        AdvisorCase{"Quiet source", 'w', -19, -19, -3, make_target("N", kNaN, -1.0f)},
        // Short-term only while the integrated value is not finite.
        AdvisorCase{"Quiet source", 'w', -kInf, -21, -3, make_target("S", -14.0f, -1.0f)},
        AdvisorCase{"Good to go", 'o', -14, -40, -3, make_target("S", -14.0f, -1.0f)}));

TEST_F(FilePanels, AdvisorTableComparesNowWithTheTarget) {
    f.target = make_target("S", -14.0f, -1.0f);
    f.snapshot.integrated = -16.24f;
    // Short-term −10 is louder than the target, but the table and the "Good to go" verdict follow
    // the finite integrated −16.24, which prints as "-16.2 LUFS".
    f.snapshot.short_term = -10;
    f.snapshot.true_peak_max = -1.96f;
    f.snapshot.crest = 9.44f;
    draw(PanelKind::ProcessingAdvisor);
    const std::vector<std::string> want{"Good to go",  "Now",        "Target",      "Loudness",
                                        "-16.2 LUFS",  "-14.0 LUFS", "True peak",   "-2.0 dBTP",
                                        "≤ -1.0 dBTP", "Dynamics",   "9.4 dB crest"};
    ASSERT_EQ(texts(), want);
    const auto& log = rig->log.entries;
    const float left = frame.region_pos.x;
    // Entry 3 is the Loudness name in table row 1, so subtracting one row height gives the centre
    // of the header row (Now / Target).
    const float top = log[3].rect.GetCenter().y - 17;  // row 0 of the table
    // The header row's top edge, centre minus 8.5, must not rise above the verdict's bottom edge,
    // within a hundredth of a point.
    EXPECT_GT(top - 8.5f, log[0].rect.Max.y - 0.01f) << "the table lies under the header";
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(log[i].size, 10.0f);
        EXPECT_EQ(log[i].color, f.theme.plot_label);
        EXPECT_FLOAT_EQ(log[i].rect.GetCenter().y, top);
    }
    EXPECT_EQ(log[1].rect.Min.x, left + 92);
    EXPECT_EQ(log[2].rect.Min.x, left + 210);
    for (std::size_t i : {3u, 6u, 9u}) {
        EXPECT_EQ(log[i].rect.Min.x, left);
        EXPECT_EQ(log[i].color, f.theme.plot_label);
        // Entries 3, 6 and 9 are the row names, and i / 3 gives table rows 1, 2 and 3, 17 points
        // apart.
        EXPECT_FLOAT_EQ(log[i].rect.GetCenter().y, top + 17.0f * static_cast<float>(i / 3));
        EXPECT_EQ(log[i + 1].rect.Min.x, left + 92);
        EXPECT_EQ(log[i + 1].family, TextFamily::Monospace);
        EXPECT_EQ(log[i + 1].color, f.theme.plot_text);
    }
    // Only the Loudness and True peak rows have a Target column; the Dynamics row has a single
    // value.
    EXPECT_EQ(log[5].rect.Min.x, left + 210);
    EXPECT_EQ(log[8].rect.Min.x, left + 210);
}

// Silence: integrated and short-term both −∞ (or NaN) show only the wait.
TEST_F(FilePanels, AdvisorWaitsForAudio) {
    // Both −∞ and NaN count as no audio, so each must replace the panel with the single waiting
    // line.
    for (float v : {-kInf, kNaN}) {
        f.snapshot.integrated = v;
        f.snapshot.short_term = v;
        draw(PanelKind::ProcessingAdvisor);
        ASSERT_EQ(texts(), std::vector<std::string>{"Waiting for audio…"});
        EXPECT_EQ(rig->log.entries[0].color, f.theme.plot_label);
        EXPECT_EQ(rig->log.entries[0].origin, TextOrigin::Label);
        EXPECT_TRUE(solid(f.theme.plot_bg).empty());
    }
}

// --- Overview ------------------------------------------------------------

// The default region: plot (24,16)-(504,336), centre (264,176), R = 144,
// r_in = 31.68, the gauge at 151.
const ImVec2 kCentre{264, 176};
// kInner is 0.22 × 144 = 31.68, the radius that −60 dB and anything below map to.
constexpr float kOuter = 144, kInner = 0.22f * 144, kGauge = 151;

// Maps −60 to 0 dB linearly onto the inner to outer radius, clamped at both ends. For example, −30
// gives 31.68 + 0.5 × 112.32 = 87.84, and −6 gives 31.68 + 0.9 × 112.32 ≈ 132.77.
float dial(float db) { return kInner + std::clamp((db + 60) / 60, 0.0f, 1.0f) * (kOuter - kInner); }

float distance(ImVec2 p) { return std::hypot(p.x - kCentre.x, p.y - kCentre.y); }

// Degrees clockwise on screen, from −90 (top) to 270.
float degrees(ImVec2 p) {
    float a = std::atan2(p.y - kCentre.y, p.x - kCentre.x) * 180 / std::numbers::pi_v<float>;
    // atan2 returns −180 to 180. Shifting only below −92 sends angles past the left side to
    // 90–270, while vertices a little left of the top, pushed there by line width, stay near −90
    // instead of jumping to about 270.
    if (a < -92) a += 360;
    return a;
}

ImVec2 centroid(const std::vector<ImVec2>& points) {
    ImVec2 sum(0, 0);
    for (ImVec2 p : points) sum += p;
    // With no points, the zero sum is returned instead of dividing by zero.
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

// Lines of width 1 are drawn textured, their vertices 1.5 points to either
// side and further out at corners.
constexpr float kThinLineSlack = 2.1f;

// Where a shape's solid vertices lie around the centre.
struct Extent {
    // The minimums start at FLT_MAX and max_degrees at −FLT_MAX, so the first point sets every
    // bound. With no points, count stays 0, and tests check that before trusting the other fields.
    float min_distance = FLT_MAX, max_distance = 0;
    float min_degrees = FLT_MAX, max_degrees = -FLT_MAX;
    std::size_t count = 0;
};

Extent extent(const std::vector<ImVec2>& points) {
    Extent e;
    for (ImVec2 p : points) {
        e.min_distance = std::min(e.min_distance, distance(p));
        e.max_distance = std::max(e.max_distance, distance(p));
        e.min_degrees = std::min(e.min_degrees, degrees(p));
        e.max_degrees = std::max(e.max_degrees, degrees(p));
        ++e.count;
    }
    return e;
}

// The points are spaced 10 s apart over an 80 s file, so 8 points start at 0, 10, …, 70. Every
// point has the same loudness and peak, so each line lies on one radius.
FileAnalysis file_with_points(std::size_t n, float loudness, float peak) {
    FileAnalysis a = make_file();
    a.duration = 80;
    for (std::size_t k = 0; k < n; ++k)
        a.points.push_back({static_cast<double>(k) * 10, loudness, peak, -20});
    return a;
}

struct ContourCase {
    const char* label;
    std::size_t points;
    std::optional<double> position;  // of 80 s
    std::size_t shown;               // points drawn
    bool playhead;
};

class OverviewFileContours : public FilePanels,
                             public ::testing::WithParamInterface<ContourCase> {};

// The first ⌈frac n⌉ points from the top, clockwise, the peak (−6 dB) and
// loudness (−30 LUFS) each on its radius; the playhead between start and
// end. A file without points draws no contour at any position.
TEST_P(OverviewFileContours, GrowWithPlayback) {
    const ContourCase& c = GetParam();
    f.analysis = file_with_points(c.points, -30, -6);
    f.state->position = c.position;
    draw(PanelKind::Overview);

    const Extent peak = extent(solid(f.theme.series2));
    const Extent loud = extent(solid(f.theme.plot_trace));
    // A single point cannot form a line, so fewer than two shown points must leave both colours
    // absent.
    if (c.shown < 2) {
        EXPECT_EQ(peak.count, 0u);
        EXPECT_EQ(loud.count, 0u);
    } else {
        // For 8 points, the step is 45°. Showing 4 puts the last point at −90 + 3 × 45 = 45°.
        const float step = 360.0f / static_cast<float>(c.points);
        const float last = -90 + step * static_cast<float>(c.shown - 1);
        for (const Extent& e : {peak, loud}) {
            EXPECT_NEAR(e.min_degrees, -90, 1.0f);
            EXPECT_NEAR(e.max_degrees, last, 1.0f);
        }
        EXPECT_NEAR(peak.min_distance, dial(-6), kThinLineSlack);
        EXPECT_NEAR(peak.max_distance, dial(-6), kThinLineSlack);
        // The loudness line is thicker than the 1-point peak line, so it gets a tighter tolerance
        // than the textured-line slack.
        EXPECT_NEAR(loud.min_distance, dial(-30), 1.2f);
        EXPECT_NEAR(loud.max_distance, dial(-30), 1.2f);
    }
    const Extent hand = extent(solid(f.theme.text_dim));
    EXPECT_EQ(hand.count > 0, c.playhead);
    if (c.playhead) {
        // For example, 40 of 80 s gives 0.5, which is −90 + 180 = 90°: the hand points straight
        // down.
        const double frac = *c.position / 80;
        // The file-mode hand runs from a quarter of the outer radius (36) out to the outer radius
        // (144).
        EXPECT_NEAR(hand.min_distance, 0.25f * kOuter, 1.0f);
        EXPECT_NEAR(hand.max_distance, kOuter, 1.0f);
        EXPECT_NEAR(degrees(centroid(solid(f.theme.text_dim))), -90 + 360 * frac, 1.0f);
    }
    EXPECT_TRUE(all_vertices_finite());
    ASSERT_NE(text("take.wav"), nullptr);
    EXPECT_EQ(text("take.wav")->rect.Min.x, frame.region_pos.x + 6);
}

// 11 s of 80 s with 8 points is 1.1 points, which rounds up to 2. A position of 200 s is capped at
// all 5 points. No playhead is drawn at 80 s, past the end, before the start, or with no position.
INSTANTIATE_TEST_SUITE_P(FilePanels, OverviewFileContours,
                         ::testing::Values(ContourCase{"no_points_mid_file", 0, 40.0, 0, true},
                                           ContourCase{"no_points_at_the_end", 0, 80.0, 0, false},
                                           ContourCase{"half_of_eight", 8, 40.0, 4, true},
                                           ContourCase{"a_part_point_rounds_up", 8, 11.0, 2, true},
                                           ContourCase{"no_position", 8, std::nullopt, 0, false},
                                           ContourCase{"before_the_start", 8, -5.0, 0, false},
                                           ContourCase{"the_whole_file", 8, 80.0, 8, false},
                                           ContourCase{"past_the_end", 5, 200.0, 5, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Points whose values are not finite are left out of their line, and a
// silent file (−∞ integrated, NaN PLR, −∞ loudness) shows "—" and puts
// nothing but finite coordinates on the draw list.
TEST_F(FilePanels, OverviewLeavesOutWhatIsNotFinite) {
    // Loudness is −∞ except at points 2 and 4, and point 3 is NaN, so the expected line spans only
    // 2 to 4 (0° to 90°). Point 5 has a NaN peak.
    FileAnalysis a = file_with_points(8, -kInf, -120);
    a.points[2].loudness = -20;
    a.points[3].loudness = kNaN;
    a.points[4].loudness = -20;
    a.points[5].peak = kNaN;
    a.integrated = -std::numeric_limits<double>::infinity();
    a.plr = kNaN;
    f.analysis = a;
    // At 80 s, all 8 points are shown, so every non-finite value reaches the contour code.
    f.state->position = 80.0;
    // A target with both limits NaN must draw neither ring, because target_limits turns both into
    // none.
    f.target = make_target("N", kNaN, kNaN);
    f.snapshot.integrated = kNaN;
    draw(PanelKind::Overview);
    EXPECT_TRUE(all_vertices_finite());
    // Loudness: points 2 and 4 only, one line at −20 LUFS.
    const Extent loud = extent(solid(f.theme.plot_trace));
    EXPECT_NEAR(loud.min_degrees, -90 + 45 * 2, 1.0f);
    EXPECT_NEAR(loud.max_degrees, -90 + 45 * 4, 1.0f);
    EXPECT_NEAR(loud.min_distance, dial(-20), 1.5f);
    // Peak −120 clamps to the inner circle.
    const Extent peak = extent(solid(f.theme.series2));
    EXPECT_GT(peak.count, 0u);
    EXPECT_NEAR(peak.max_distance, kInner, kThinLineSlack);
    const LoggedText* centre = text("—");
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->color, f.theme.text_faint);
    // The test reuses these two colours for the target's loudness and peak rings.
    EXPECT_TRUE(solid(f.theme.plot_label_strong).empty()) << "no ring for a NaN target";
    EXPECT_TRUE(solid(f.theme.plot_danger).empty());
    EXPECT_TRUE(solid(f.theme.accent).empty()) << "the gauge shows nothing for NaN";
}

// A file with more than two channels says under its name that its figures
// cover the first two, and its loudness, over the target, is not coloured
// as a judgement; a stereo file says nothing of the kind.
TEST_F(FilePanels, OverviewSaysWhichChannelsWereMeasured) {
    f.target = make_target("S", -14.0f, -1.0f);
    // The same file is drawn twice: once stereo and once with 6 channels.
    for (std::uint16_t channels : {2, 6}) {
        f.analysis = file_with_points(8, -20, -3);
        f.analysis->channels = channels;
        // −13.0 is louder than the −14 target, so the stereo draw colours the centre danger. The
        // 6-channel draw keeps it faint, because it gives no verdict.
        f.analysis->integrated = -13.0;
        draw(PanelKind::Overview);
        const LoggedText* name = text("take.wav");
        const LoggedText* centre = text("-13.0");
        const LoggedText* measured = text("channels 1–2 of 6 measured");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->color, channels == 6 ? f.theme.text_faint : f.theme.danger);
        ASSERT_EQ(measured != nullptr, channels == 6);
        if (!measured) continue;
        EXPECT_EQ(measured->rect.Min.x, name->rect.Min.x);
        // The "measured" note sits 12 points below the name, aligned to the same left edge.
        EXPECT_NEAR(measured->rect.GetCenter().y, name->rect.GetCenter().y + 12, 0.01f);
        EXPECT_EQ(measured->color, f.theme.warn);
    }
}

// The target's rings and the gauge's tick; the centre's colour by the
// target, in file mode and live mode.
TEST_F(FilePanels, OverviewTargetRingsAndCentreColours) {
    struct Case {
        bool file;
        double integrated;
        std::optional<ReferenceTarget> target;
        const char* text;
        Color Theme::*colour;
    };
    const ReferenceTarget streaming = make_target("S", -14.0f, -1.0f);
    // −13.8 is above −14 and gets the danger colour. −14.05 prints as "-14.1" and counts as on
    // target. With no target, or with −∞, the centre stays neutral. File mode and live mode use
    // different slots for each of these cases.
    for (const Case& c : {
             Case{true, -13.8, streaming, "-13.8", &Theme::danger},
             Case{true, -14.05, streaming, "-14.1", &Theme::accent},
             Case{true, -13.8, std::nullopt, "-13.8", &Theme::text_faint},
             Case{true, -std::numeric_limits<double>::infinity(), streaming, "—",
                  &Theme::text_faint},
             Case{false, -13.8, streaming, "-13.8", &Theme::series_danger},
             Case{false, -14.05, streaming, "-14.1", &Theme::series3},
             Case{false, -13.8, std::nullopt, "-13.8", &Theme::plot_label},
             Case{false, -std::numeric_limits<double>::infinity(), streaming, "—",
                  &Theme::plot_label},
         }) {
        f.target = c.target;
        if (c.file) {
            f.analysis = file_with_points(8, -20, -3);
            f.analysis->integrated = c.integrated;
            // In file mode, the live snapshot's −40 must not appear; the centre shows the file's
            // integrated value.
            f.snapshot.integrated = -40;
        } else {
            f.analysis.reset();
            f.snapshot.integrated = static_cast<float>(c.integrated);
        }
        // The file playhead also uses text_dim, so clearing the position keeps the only text_dim
        // vertices those of the target tick.
        f.state->position.reset();
        draw(PanelKind::Overview);
        const LoggedText* centre = text(c.text);
        ASSERT_NE(centre, nullptr) << c.text;
        EXPECT_EQ(centre->color, f.theme.*c.colour) << c.file << " " << c.text;
        EXPECT_EQ(centre->size, 22.0f);
        EXPECT_EQ(centre->family, TextFamily::Monospace);
        // The centre readout is centred on kCentre, and its caption sits 18 points lower.
        EXPECT_NEAR(centre->rect.GetCenter().x, kCentre.x, 0.01f);
        EXPECT_NEAR(centre->rect.GetCenter().y, kCentre.y, 0.01f);
        const LoggedText* caption = text("LUFS INT");
        ASSERT_NE(caption, nullptr);
        EXPECT_NEAR(caption->rect.GetCenter().y, kCentre.y + 18, 0.01f);

        const Extent loud_ring = extent(solid(f.theme.plot_label_strong));
        const Extent peak_ring = extent(solid(f.theme.plot_danger));
        const Extent tick = extent(solid(f.theme.text_dim));
        if (c.target) {
            EXPECT_NEAR(loud_ring.min_distance, dial(-14), 1.0f);
            EXPECT_NEAR(loud_ring.max_distance, dial(-14), 1.0f);
            // −1 dBTP maps to 31.68 + (59/60) × 112.32 ≈ 142.1, just inside the outer radius.
            EXPECT_NEAR(peak_ring.min_distance, dial(-1), kThinLineSlack);
            EXPECT_NEAR(peak_ring.max_distance, dial(-1), kThinLineSlack);
            // −14 LUFS is 10/24 of the gauge: 250° on the dial, 4 points either side.
            EXPECT_NEAR(tick.min_distance, kGauge - 4, 1.0f);
            EXPECT_NEAR(tick.max_distance, kGauge + 4, 1.0f);
            EXPECT_NEAR(degrees(centroid(solid(f.theme.text_dim))), 250, 1.0f);
        } else {
            EXPECT_EQ(loud_ring.count, 0u);
            EXPECT_EQ(peak_ring.count, 0u);
            EXPECT_EQ(tick.count, 0u);
        }
    }
}

// The readout keeps clear of the gauge on a plot of any size: in the
// centre where it fits inside the gauge, beside the dial on a plot too low
// for that (the compact layout's), and left out where neither has room.
TEST_F(FilePanels, OverviewReadoutKeepsClearOfTheGauge) {
    struct Case {
        ImVec2 region;
        bool shown;
    };
    // The regions run from the default 480×320 down to 60×40. The two smallest have no room for
    // the readout, whether centred or beside the dial.
    for (const Case& c : {Case{{480, 320}, true}, Case{{158, 184}, true}, Case{{158, 70}, true},
                          Case{{400, 70}, true}, Case{{70, 70}, false}, Case{{60, 40}, false}}) {
        for (bool file : {false, true}) {
            frame.region_size = c.region;
            f.snapshot.integrated = -20;
            if (file) {
                f.analysis = file_with_points(8, -20, -3);
                f.analysis->integrated = -20;
            } else {
                f.analysis.reset();
            }
            draw(PanelKind::Overview);
            // The gauge's vertices are its border-coloured track plus its accent fill. No readout
            // rect may contain any of them.
            std::vector<ImVec2> gauge = solid(f.theme.border);
            const std::vector<ImVec2> filled = solid(f.theme.accent);
            gauge.insert(gauge.end(), filled.begin(), filled.end());
            ASSERT_FALSE(gauge.empty());
            const ImRect region(frame.region_pos, frame.region_pos + c.region);
            const std::string where =
                fmt::format("{}x{} {}", c.region.x, c.region.y, file ? "file" : "live");
            for (const char* readout : {"-20.0", "LUFS INT"}) {
                const LoggedText* t = text(readout);
                ASSERT_EQ(t != nullptr, c.shown) << readout << " " << where;
                if (!t) continue;
                // Every readout that is drawn must lie wholly inside the region.
                EXPECT_TRUE(region.Contains(t->rect)) << readout << " " << where;
                for (ImVec2 v : gauge) EXPECT_FALSE(t->rect.Contains(v)) << readout << " " << where;
            }
        }
    }
}

// The file's name stops before the gauge, its track and its target tick:
// cut with "…" where the plot is low (the compact layout's) or the ring
// comes up to the name's rows, and at the plot's edge; whole where there is room.
TEST_F(FilePanels, OverviewFileNameStopsBeforeTheGauge) {
    // The name is long enough to be cut in the narrower or lower plots.
    const std::string name = "Final master v3 (radio edit) 2024-11-02.flac";
    struct Case {
        ImVec2 region;
        bool whole;
    };
    f.target = make_target("S", -14.0f, -1.0f);
    // A 158-wide plot cuts the name, whether low or tall. At 400×70 and wider, there is room for
    // the whole name.
    for (const Case& c : {Case{{158, 70}, false}, Case{{158, 184}, false}, Case{{400, 70}, true},
                          Case{{480, 320}, true}, Case{{900, 320}, true}}) {
        frame.region_size = c.region;
        f.snapshot.integrated = -20;
        f.analysis = file_with_points(8, -20, -3);
        f.analysis->name = name;
        f.analysis->channels = 6;  // and the line below it
        draw(PanelKind::Overview);
        const std::string where = fmt::format("{}x{}", c.region.x, c.region.y);
        std::vector<ImVec2> gauge;
        // Vertices of the track, the fill and the target tick, which the name and its note must
        // not cover.
        for (Color Theme::*c : {&Theme::border, &Theme::accent, &Theme::text_dim}) {
            const std::vector<ImVec2> v = solid(f.theme.*c);
            gauge.insert(gauge.end(), v.begin(), v.end());
        }
        ASSERT_FALSE(gauge.empty()) << where;
        const LoggedText* shown = nullptr;
        const LoggedText* measured = nullptr;
        for (const LoggedText& e : rig->log.entries) {
            // The last entry that starts with each prefix is kept, which is the one drawn last.
            if (e.text.starts_with("Final")) shown = &e;
            if (e.text.starts_with("chan")) measured = &e;
        }
        ASSERT_NE(shown, nullptr) << where;
        if (c.whole) {
            EXPECT_EQ(shown->text, name) << where;
        } else {
            ASSERT_TRUE(shown->text.ends_with("…")) << shown->text << " " << where;
            // "…" is three bytes in UTF-8, so dropping three bytes leaves the kept prefix of the
            // original name.
            EXPECT_TRUE(name.starts_with(shown->text.substr(0, shown->text.size() - 3))) << where;
        }
        for (const LoggedText* t : {shown, measured}) {
            if (!t) continue;
            // The name and the note must end at or before the region's right edge.
            EXPECT_LE(t->rect.Max.x, frame.region_pos.x + c.region.x) << t->text << " " << where;
            for (ImVec2 v : gauge) EXPECT_FALSE(t->rect.Contains(v)) << t->text << " " << where;
        }
    }
}

// The gauge's track spans 150° to 390°; the live integrated loudness fills
// it from −24 LUFS (nothing) to 0 (full), with a dot at the end.
TEST_F(FilePanels, OverviewGaugeFillsWithTheLiveIntegratedLoudness) {
    struct Case {
        float integrated;
        std::optional<float> end_degrees;  // none: nothing filled
    };
    // The gauge spans −24 to 0 LUFS. −12 is half of it (0.5 × 240 + 150 = 270°), −6 is three
    // quarters (330°), and +3 is clamped to full (390°). −24, −30 and −∞ fill nothing.
    for (const Case& c : {Case{-30, std::nullopt}, Case{-24, std::nullopt}, Case{-12, 270.0f},
                          Case{-6, 330.0f}, Case{3, 390.0f}, Case{-kInf, std::nullopt}}) {
        f.snapshot.integrated = c.integrated;
        draw(PanelKind::Overview);
        std::vector<ImVec2> track = solid(f.theme.border);
        ASSERT_FALSE(track.empty());
        Extent t = extent(track);
        // The track circle lies at the gauge radius of 151, within two points of line width.
        EXPECT_NEAR(t.min_distance, kGauge, 2.0f);
        EXPECT_NEAR(t.max_distance, kGauge, 2.0f);
        const std::vector<ImVec2> filled = solid(f.theme.accent);
        EXPECT_EQ(filled.empty(), !c.end_degrees) << c.integrated;
        if (!c.end_degrees) continue;
        // The end dot is the filled part's last vertices.
        const float a = (*c.end_degrees) * std::numbers::pi_v<float> / 180;
        const ImVec2 end = kCentre + ImVec2(std::cos(a), std::sin(a)) * kGauge;
        const ImVec2 last = filled.back();
        // The end dot is drawn last in the accent colour, so the last filled vertex lies within
        // two points of the fill's end angle.
        EXPECT_NEAR(std::hypot(last.x - end.x, last.y - end.y), 0, 2.0f) << c.integrated;
        float nearest_start = FLT_MAX;
        const float s = 150 * std::numbers::pi_v<float> / 180;
        const ImVec2 start = kCentre + ImVec2(std::cos(s), std::sin(s)) * kGauge;
        for (ImVec2 p : filled)
            nearest_start = std::min(nearest_start, std::hypot(p.x - start.x, p.y - start.y));
        // Some filled vertex must lie within two points of the 150° start, so the fill grows from
        // the gauge's start.
        EXPECT_LT(nearest_start, 2.0f);
    }
}

// Live mode: each run of two or more finite short-term slots is a line;
// a single slot is none. The hand points at the window time.
TEST_F(FilePanels, OverviewLiveRingDrawsRunsAndTheHand) {
    // kNoLevel marks an empty slot, so only the slots set afterwards may draw.
    for (LoudnessPoint& p : f.state->loudness_history) p = {kNoLevel, kNoLevel};
    // Slots 10 to 13 form one finite run of four. Slot 20 stands alone and must not draw a line.
    for (std::size_t k = 10; k <= 13; ++k) f.state->loudness_history[k] = {-30, -6};
    // With the peak at slot 12 removed, the peak line's extent must still run from slot 10 to 13.
    f.state->loudness_history[12].true_peak = kNaN;  // left out of the peak line
    f.state->loudness_history[20] = {-30, -6};
    // 15 s turns the hand −90 + 90 = 0°, which points right, so a full turn is 60 s.
    f.state->window_time = 15;  // a quarter turn: pointing right
    draw(PanelKind::Overview);
    EXPECT_TRUE(all_vertices_finite());
    // Each slot is drawn at its centre, 1.5° apart, so 240 slots fill the circle. Slot 10, for
    // example, lies at 10.5 × 1.5 − 90 = −74.25°.
    const auto slot_degrees = [](float k) { return (k + 0.5f) * 1.5f - 90; };
    const Extent st = extent(solid(f.theme.plot_trace));
    EXPECT_NEAR(st.min_degrees, slot_degrees(10), 0.8f);
    EXPECT_NEAR(st.max_degrees, slot_degrees(13), 0.8f);
    EXPECT_NEAR(st.min_distance, dial(-30), 1.2f);
    const Extent tp = extent(solid(f.theme.series2));
    EXPECT_NEAR(tp.min_degrees, slot_degrees(10), 0.8f);
    EXPECT_NEAR(tp.max_degrees, slot_degrees(13), 0.8f);
    EXPECT_NEAR(tp.max_distance, dial(-6), kThinLineSlack);

    const Extent hand = extent(solid(f.theme.plot_grid_strong));
    // The live hand runs from 0.7 of the inner radius (about 22.2) out to the outer radius.
    EXPECT_NEAR(hand.min_distance, 0.7f * kInner, 1.0f);
    EXPECT_NEAR(hand.max_distance, kOuter, 1.0f);
    EXPECT_NEAR(degrees(centroid(solid(f.theme.plot_grid_strong))), 0, 0.5f);

    // A NaN window time must draw no hand at all and leave every drawn coordinate finite.
    f.state->window_time = kNaN;
    draw(PanelKind::Overview);
    EXPECT_TRUE(solid(f.theme.plot_grid_strong).empty());
    EXPECT_TRUE(all_vertices_finite());
}

}  // namespace
}  // namespace ostrel
