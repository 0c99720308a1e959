// Spectrum, Spectrum Bars and Spectrogram on headless frames: their texts,
// geometry and the spectrogram texture's uploads.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ostrel-ui/analysis/frequency_scale.hpp"
#include "ostrel-ui/panels/note_name.hpp"
#include "ostrel-ui/panels/spectrogram_colourise.hpp"
#include "ostrel-ui/testing/panel_test_rig.hpp"

namespace ostrel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<StereoFrame> sine(std::size_t n, double hz, float amplitude, double rate = 48000) {
    std::vector<StereoFrame> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float x = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * t));
        frames[i] = {x, x};
    }
    return frames;
}

std::vector<ImDrawVert> vertices_in(const ImDrawList* list, Color c) {
    std::vector<ImDrawVert> out;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == im_color(c)) out.push_back(v);
    return out;
}

ImRect bounds(const std::vector<ImDrawVert>& vs) {
    ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (const ImDrawVert& v : vs) r.Add(v.pos);
    return r;
}

bool all_finite(const ImDrawList* list) {
    return std::all_of(list->VtxBuffer.begin(), list->VtxBuffer.end(), [](const ImDrawVert& v) {
        return std::isfinite(v.pos.x) && std::isfinite(v.pos.y) && std::isfinite(v.uv.x) &&
               std::isfinite(v.uv.y);
    });
}

class FrequencyPanels : public ::testing::Test {
  protected:
    void draw(PanelKind kind) { panel_rig_draw(*rig, frame, f, kind); }

    // The plot rect: the background fill's solid vertices sit half a point
    // inside it.
    ImRect plot_rect(Color background) const {
        ImRect r = bounds(vertices_in(rig->region_list, background));
        r.Expand(0.5f);
        return r;
    }

    std::vector<LoggedText> painted(float size) const {
        std::vector<LoggedText> out;
        for (const LoggedText& t : rig->log.entries)
            if (t.origin == TextOrigin::Painted && t.size == size) out.push_back(t);
        return out;
    }

    const LoggedText* label_starting(std::string_view prefix) const {
        for (const LoggedText& t : rig->log.entries)
            if (t.origin == TextOrigin::Label && t.text.starts_with(prefix)) return &t;
        return nullptr;
    }

    std::unique_ptr<PanelRig> rig = panel_rig_new();
    PanelFixture f = panel_fixture_new();
    RigFrame frame;
};

// --- Spectrum -------------------------------------------------------------

struct TickCase {
    double rate;
    std::vector<std::string> ticks;
};

// The ticks up to the top frequency, each under its line at x(f), and the
// eight level labels at the height of their lines.
TEST_F(FrequencyPanels, SpectrumAxesFollowTheTopFrequency) {
    const std::vector<std::string> levels = {"-12", "-24", "-36", "-48",
                                             "-60", "-72", "-84", "-96"};
    for (const TickCase& c : {TickCase{48000, {"50", "100", "200", "500", "1k", "2k", "5k", "10k"}},
                              TickCase{16000, {"50", "100", "200", "500", "1k", "2k", "5k"}}}) {
        f.state->sample_rate = c.rate;
        draw(PanelKind::Spectrum);
        const ImRect r = plot_rect(f.theme.plot_bg);
        const float left = r.Min.x + 26, right = r.Max.x - 2, top = r.Min.y + 2,
                    bottom = r.Max.y - 14;
        const float lnr = std::log(std::min(static_cast<float>(c.rate) / 2, 20000.0f) / 20.0f);

        std::vector<std::string> got_levels, got_ticks;
        for (const LoggedText& t : painted(9)) {
            EXPECT_EQ(t.color, f.theme.plot_label) << t.text;
            EXPECT_EQ(t.family, TextFamily::Proportional) << t.text;
            const float hz = t.text.ends_with('k') ? std::stof(t.text) * 1000 : std::stof(t.text);
            if (hz < 0) {
                got_levels.push_back(t.text);
                const float y = bottom - (hz + 96) / 86 * (bottom - top);
                EXPECT_NEAR(t.rect.Min.x, r.Min.x + 2, 1e-3) << t.text;
                EXPECT_NEAR((t.rect.Min.y + t.rect.Max.y) / 2, y, 1e-3) << t.text;
            } else {
                got_ticks.push_back(t.text);
                const float x = left + std::log(hz / 20) / lnr * (right - left);
                EXPECT_NEAR((t.rect.Min.x + t.rect.Max.x) / 2, x, 1e-3) << t.text;
                EXPECT_NEAR(t.rect.Max.y, r.Max.y - 2, 1e-3) << t.text;
            }
        }
        EXPECT_EQ(got_levels, levels) << c.rate;
        EXPECT_EQ(got_ticks, c.ticks) << c.rate;
    }
}

struct WidthCase {
    float region_width;
    bool traces;
    std::size_t labels;
};

// Below one point of plot width there are no columns: the grid stays, the
// fill and the three traces go, and the frequency ticks, all at one x, keep
// one label between them.
TEST_F(FrequencyPanels, SpectrumNarrowerThanAPointDrawsOnlyTheGrid) {
    f.state->spectrum.fill(-30);
    f.state->spectrum_peak.fill(-20);
    f.state->spectrum_left.fill(-40);
    f.state->spectrum_right.fill(-50);
    for (const WidthCase& c : {WidthCase{480, true, 16}, WidthCase{28.5f, false, 9}}) {
        frame.region_size = ImVec2(c.region_width, 200);
        draw(PanelKind::Spectrum);
        const ImDrawList* list = rig->region_list;
        EXPECT_FALSE(vertices_in(list, f.theme.plot_grid).empty()) << c.region_width;
        EXPECT_EQ(painted(9).size(), c.labels) << c.region_width;
        for (Color trace : {at_alpha(f.theme.accent, 55), f.theme.plot_text_mid, f.theme.series1,
                            f.theme.series2})
            EXPECT_EQ(vertices_in(list, trace).empty(), !c.traces) << c.region_width;
    }
}

// The fill's column i covers [left + i, left + i + 2] from y(v) down to the
// bottom, every second column, with the spectrum's bins spread over the
// plot as real fractions i / N.
TEST_F(FrequencyPanels, SpectrumFillColumnsReachTheirLevels) {
    f.state->spectrum.fill(-53);  // half height
    draw(PanelKind::Spectrum);
    const ImRect r = plot_rect(f.theme.plot_bg);
    const float left = r.Min.x + 26, top = r.Min.y + 2, bottom = r.Max.y - 14;
    const std::vector<ImDrawVert> fill =
        vertices_in(rig->region_list, at_alpha(f.theme.accent, 55));
    const auto n = static_cast<std::size_t>(r.Max.x - 2 - left);
    ASSERT_EQ(fill.size(), 4 * ((n + 1) / 2));
    const ImRect got = bounds(fill);
    EXPECT_NEAR(got.Min.x, left, 1e-3);
    EXPECT_NEAR(got.Min.y, bottom - 0.5f * (bottom - top), 1e-3);
    EXPECT_NEAR(got.Max.y, bottom, 1e-3);

    // Only the bins under the columns count: one loud bin near 1 kHz shows
    // as one column standing out, at x(f) of its frequency.
    f.state->spectrum.fill(-96);
    const FrequencyScale scale = frequency_scale(48000, kSpectrumBins);
    const std::size_t loud = frequency_bin(scale, 1000);
    f.state->spectrum[loud] = -10;
    draw(PanelKind::Spectrum);
    const std::vector<ImDrawVert> tall =
        vertices_in(rig->region_list, at_alpha(f.theme.accent, 55));
    ASSERT_FALSE(tall.empty());
    const ImRect column = bounds(tall);
    EXPECT_NEAR(column.Min.y, top, 1e-3);
    const float x_1k = left + std::log(1000.0f / 20) / scale.lnr * static_cast<float>(n);
    EXPECT_NEAR(column.Min.x, x_1k, 4.0f);
    EXPECT_LE(column.GetWidth(), 4.0f);
}

// Tones at −20 dBFS across the band, on a narrow and a wide plot. Above a
// few kHz one column spans several bins: it still shows the tone at the
// level of its loudest bin, in the fill and in the traces.
TEST_F(FrequencyPanels, SpectrumShowsTonesAcrossTheBandAtTheirLevel) {
    frame.screen = ImVec2(1300, 740);
    for (float width : {300.0f, 1200.0f}) {
        for (double hz : {200.0, 1000.0, 5000.0, 10000.0, 12000.0, 15000.0, 17027.0, 19500.0}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, " << width << " points");
            f = panel_fixture_new();
            const std::vector<StereoFrame> tone = sine(4096, hz, 0.1f);
            for (int i = 0; i < 4; ++i) modules_update(*f.state, tone, f.snapshot, false, 48000, 0);
            frame.region_size = ImVec2(width, 240);
            draw(PanelKind::Spectrum);

            const ImRect r = plot_rect(f.theme.plot_bg);
            const float left = r.Min.x + 26, top = r.Min.y + 2, bottom = r.Max.y - 14;
            const auto n = static_cast<float>(static_cast<std::size_t>(r.Max.x - 2 - left));
            const float x = left + std::log(static_cast<float>(hz) / 20) / std::log(1000.0f) * n;
            const auto y_of = [&](const Spectrum& s) {
                const float peak = *std::max_element(s.begin(), s.end());
                EXPECT_GT(peak, -45.0f);
                return bottom - (peak + 96) / 86 * (bottom - top);
            };
            const auto highest_near = [&](Color c) {
                float y = FLT_MAX;
                for (const ImDrawVert& v : vertices_in(rig->region_list, c))
                    if (std::abs(v.pos.x - x) <= 3) y = std::min(y, v.pos.y);
                return y;
            };
            EXPECT_NEAR(highest_near(at_alpha(f.theme.accent, 55)), y_of(f.state->spectrum), 1e-3);
            // A trace's joins at a sharp peak reach above its points, so
            // only how far below the loudest bin it stays is told.
            EXPECT_LE(highest_near(f.theme.series1), y_of(f.state->spectrum_left) + 1.5f);
            EXPECT_LE(highest_near(f.theme.plot_text_mid), y_of(f.state->spectrum_peak) + 1.5f);
        }
    }
}

// A NaN level draws at the bottom like −∞ (no fill column, trace points
// on the bottom edge), +∞ at the top, and no vertex is ever non-finite.
TEST_F(FrequencyPanels, SpectrumDrawsNonFiniteBinsAtTheEdges) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float level;
        bool top;
    };
    for (const Case& c : {Case{kNaN, false}, Case{-kInf, false}, Case{kInf, true}}) {
        for (Spectrum* s : {&f.state->spectrum, &f.state->spectrum_peak, &f.state->spectrum_left,
                            &f.state->spectrum_right}) {
            s->fill(-30);
            (*s)[1] = c.level;  // under the leftmost columns (20 Hz to 23.4 Hz)
        }
        draw(PanelKind::Spectrum);
        EXPECT_TRUE(all_finite(rig->region_list)) << c.level;
        const ImRect r = plot_rect(f.theme.plot_bg);
        const float left = r.Min.x + 26, edge = c.top ? r.Min.y + 2 : r.Max.y - 14;
        for (const ImDrawVert& v : vertices_in(rig->region_list, f.theme.series1)) {
            if (v.pos.x < left + 5) {
                EXPECT_NEAR(v.pos.y, edge, 1.0f) << c.level << " at " << v.pos.x;
            }
        }
        const ImRect fill = bounds(vertices_in(rig->region_list, at_alpha(f.theme.accent, 55)));
        if (c.top) {
            EXPECT_NEAR(fill.Min.y, edge, 1e-3);
        } else {
            EXPECT_GT(fill.Min.x, left + 5) << c.level;
        }
    }
}

// --- Spectrum Bars ----------------------------------------------------------

TEST(NoteName, NamesTheNearestEqualTemperedNote) {
    struct Case {
        float hz;
        const char* name;
    };
    for (const Case& c : {Case{440, "A4"}, Case{16.35f, "C0"}, Case{27.5f, "A0"},
                          Case{261.63f, "C4"}, Case{466.16f, "A#4"}, Case{996.09375f, "B5"},
                          Case{15.99f, "—"}, Case{kNaN, "—"}, Case{19000, "D10"}})
        EXPECT_EQ(note_name(c.hz), c.name) << c.hz;
}

struct ReadoutCase {
    const char* name;
    std::vector<std::pair<std::size_t, float>> bins;  // over a floor of −90 dB
    const char* text;
};

// The loudest bin from bin 2 on, the later one on a tie, NaN bins passed
// over, nothing named at −80 dB or below.
TEST_F(FrequencyPanels, SpectrumBarsReadoutNamesTheLoudestBin) {
    for (const ReadoutCase& c : {
             ReadoutCase{"later of two equal maxima",
                         {{100, -20}, {300, -20}},
                         "Highest: -20.0 dB @ 3515.6 Hz (A7)"},
             ReadoutCase{"a NaN bin is no maximum",
                         {{100, -20}, {300, kNaN}},
                         "Highest: -20.0 dB @ 1171.9 Hz (D6)"},
             ReadoutCase{"bins 0 and 1 are not searched", {{0, -3}, {1, -3}}, "Highest: —"},
             ReadoutCase{"-80 dB is too quiet", {{100, -80}}, "Highest: —"},
             ReadoutCase{
                 "just above -80 dB", {{100, -79.9f}}, "Highest: -79.9 dB @ 1171.9 Hz (D6)"},
         }) {
        f.state->spectrum.fill(-90);
        for (auto [bin, db] : c.bins) f.state->spectrum[bin] = db;
        draw(PanelKind::SpectrumBars);
        const LoggedText* readout = label_starting("Highest: ");
        ASSERT_NE(readout, nullptr) << c.name;
        EXPECT_EQ(readout->text, c.text) << c.name;
        EXPECT_EQ(readout->size, 10.0f) << c.name;
        EXPECT_EQ(readout->color, f.theme.plot_text) << c.name;
    }
}

// Fed through the meter and the panel state: a 1 kHz sine is the bin
// nearest 1 kHz; silence names nothing.
TEST_F(FrequencyPanels, SpectrumBarsReadoutOfFedSignals) {
    MeterEngine meter = meter_new(true, 0, 48000);
    panel_fixture_feed(f, meter, sine(24000, 0, 0));
    draw(PanelKind::SpectrumBars);
    ASSERT_NE(label_starting("Highest: "), nullptr);
    EXPECT_EQ(label_starting("Highest: ")->text, "Highest: —");

    panel_fixture_feed(f, meter, sine(24000, 1000, 0.5f));
    draw(PanelKind::SpectrumBars);
    const LoggedText* readout = label_starting("Highest: ");
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->text.ends_with(" dB @ 996.1 Hz (B5)")) << readout->text;
}

// A bar from the bottom up to n(level) in the bar ramp's colour at b / 30,
// a peak line at n(peak); nothing at −96 dB or below, nor for NaN.
TEST_F(FrequencyPanels, SpectrumBarsHeightsAndPeaks) {
    struct Band {
        std::size_t b;
        float level, peak;
        float share;  // expected bar height as a share of PH, 0 for none
        float peak_share;
    };
    const Band bands[] = {
        {0, -96, -96, 0, 0},    {3, -100, -120, 0, 0},
        {8, -5, -2, 1, 1},      {15, -53, -31.5f, 0.5f, 0.75f},
        {22, kNaN, kNaN, 0, 0}, {30, -10, -10, 1, 1},
    };
    f.state->bands.fill(-200);
    f.state->band_peaks.fill(-200);
    for (const Band& band : bands) {
        f.state->bands[band.b] = band.level;
        f.state->band_peaks[band.b] = band.peak;
    }
    draw(PanelKind::SpectrumBars);
    EXPECT_TRUE(all_finite(rig->region_list));
    const ImRect r = plot_rect(f.theme.plot_bg);
    const float left = r.Min.x + 24, top = r.Min.y + 2, bottom = r.Max.y - 13;
    const float bw = (r.Max.x - 2 - left) / 31, ph = bottom - top;
    const std::vector<ImDrawVert> peaks = vertices_in(rig->region_list, f.theme.plot_text_mid);
    for (const Band& band : bands) {
        const Color colour = ramp_sample(f.theme.bar_ramp, 235, static_cast<float>(band.b) / 30);
        const std::vector<ImDrawVert> bar = vertices_in(rig->region_list, colour);
        const float x0 = left + bw * static_cast<float>(band.b);
        if (band.share == 0) {
            EXPECT_TRUE(bar.empty()) << band.b;
        } else {
            ASSERT_FALSE(bar.empty()) << band.b;
            const ImRect got = bounds(bar);
            EXPECT_NEAR(got.Min.x, x0 + 1 + 0.5f, 1e-3) << band.b;
            EXPECT_NEAR(got.Max.x, x0 + bw - 1 - 0.5f, 1e-3) << band.b;
            EXPECT_NEAR(got.Min.y, bottom - band.share * ph + 0.5f, 1e-3) << band.b;
            EXPECT_NEAR(got.Max.y, bottom - 0.5f, 1e-3) << band.b;
        }
        std::vector<ImDrawVert> line;
        for (const ImDrawVert& v : peaks)
            if (v.pos.x > x0 && v.pos.x < x0 + bw) line.push_back(v);
        if (band.peak_share == 0) {
            EXPECT_TRUE(line.empty()) << band.b;
        } else {
            ASSERT_FALSE(line.empty()) << band.b;
            EXPECT_NEAR(bounds(line).GetCenter().y, bottom - band.peak_share * ph, 0.01f) << band.b;
        }
    }
}

// Every even band is labelled at its centre frequency (b + 0.5) / 31 of the
// way up the axis, under the middle of its bar.
TEST_F(FrequencyPanels, SpectrumBarsLabelsTheEvenBands) {
    draw(PanelKind::SpectrumBars);
    const ImRect r = plot_rect(f.theme.plot_bg);
    const float left = r.Min.x + 24, bw = (r.Max.x - 2 - left) / 31;
    const std::vector<LoggedText> labels = painted(8);
    const std::vector<std::string> want = {"22",   "35",   "55",    "85",   "133",  "208",
                                           "324",  "506",  "790",   "1.2k", "1.9k", "3.0k",
                                           "4.7k", "7.3k", "11.5k", "17.9k"};
    ASSERT_EQ(labels.size(), want.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, want[i]);
        EXPECT_EQ(labels[i].color, f.theme.plot_label);
        EXPECT_NEAR(labels[i].rect.GetCenter().x, left + bw * (2 * i + 0.5f), 1e-3) << want[i];
        EXPECT_NEAR(labels[i].rect.Max.y, r.Max.y - 1, 1e-3) << want[i];
    }
    std::vector<std::string> levels;
    for (const LoggedText& t : painted(9)) levels.push_back(t.text);
    EXPECT_EQ(levels, (std::vector<std::string>{"-12", "-36", "-60", "-84"}));
}

// --- Spectrogram ------------------------------------------------------------

class Spectrogram : public FrequencyPanels {
  protected:
    // One pass, so that the frame's texture changes are the last output's.
    std::vector<TextureSet> draw_once() {
        RigFrame once = frame;
        once.passes = 1;
        panel_rig_draw(*rig, once, f, PanelKind::Spectrogram);
        std::vector<TextureSet> sets;
        for (TextureSet& s : rig->last.frame.textures.set)
            if (f.state->spectrogram_texture && s.id == *f.state->spectrogram_texture)
                sets.push_back(std::move(s));
        return sets;
    }

    // The images of the texture on the region's draw list: rect and uv.
    struct Image {
        ImRect rect, uv;
    };
    std::vector<Image> images() const {
        std::vector<Image> out;
        const ImDrawList* list = rig->region_list;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (texture_id_of(cmd.TextureId) != *f.state->spectrogram_texture) continue;
            for (unsigned e = 0; e + 6 <= cmd.ElemCount; e += 6) {
                Image image{{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX},
                            {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}};
                for (unsigned k = 0; k < 6; ++k) {
                    const ImDrawVert& v =
                        list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + e + k]];
                    image.rect.Add(v.pos);
                    image.uv.Add(v.uv);
                }
                out.push_back(image);
            }
        }
        return out;
    }

    void push_column(float level) { f.state->pending_columns.push().fill(level); }
};

bool all_black(const ColorImage& image) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        if (image.rgba[i] || image.rgba[i + 1] || image.rgba[i + 2] || image.rgba[i + 3] != 255)
            return false;
    return true;
}

std::vector<Color> pixels(const ColorImage& image) {
    std::vector<Color> out;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        out.push_back({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
    return out;
}

TEST_F(Spectrogram, CreatesANamedBlackTextureOnce) {
    const std::vector<TextureSet> first = draw_once();
    ASSERT_TRUE(f.state->spectrogram_texture);
    ASSERT_EQ(first.size(), 1u);
    // One row per whole pixel row of the plot.
    const ImRect plot = plot_rect(kBlack);
    EXPECT_EQ(first[0].image.width, 512u);
    EXPECT_EQ(first[0].image.height,
              static_cast<std::uint32_t>(std::floor(plot.Max.y) - std::ceil(plot.Min.y)));
    EXPECT_TRUE(all_black(first[0].image));
    EXPECT_FALSE(first[0].pos);
    EXPECT_EQ(first[0].filter, TextureFilter::Linear);
    EXPECT_EQ(first[0].name, "ostrel-spectrogram");

    const std::uint64_t id = *f.state->spectrogram_texture;
    EXPECT_TRUE(draw_once().empty());
    EXPECT_EQ(f.state->spectrogram_texture, id);
}

// Each pending column, oldest first, becomes a one-pixel-wide update at the
// write position, which wraps at 512; the colours follow the mode at the time.
TEST_F(Spectrogram, WritesPendingColumnsAtTheWritePosition) {
    draw_once();
    struct Case {
        bool fixed;
        Color loud, quiet;
    };
    const Theme& t = f.theme;
    for (const Case& c :
         {Case{true, f.state->fixed_colormap[255], f.state->fixed_colormap[0]},
          Case{false, ramp_sample(t.heat_ramp, 255, 1), ramp_sample(t.heat_ramp, 255, 0)}}) {
        f.fixed_colormap = c.fixed;
        f.state->spectrogram_column = 510;
        f.state->pending_columns.clear();
        push_column(1.0f);
        push_column(kNaN);
        push_column(0.0f);
        const std::vector<TextureSet> sets = draw_once();
        ASSERT_EQ(sets.size(), 3u);
        const std::uint32_t xs[] = {510, 511, 0};
        const Color want[] = {c.loud, c.quiet, c.quiet};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sets[i].pos, (std::pair<std::uint32_t, std::uint32_t>{xs[i], 0}));
            EXPECT_EQ(sets[i].image.width, 1u);
            EXPECT_EQ(sets[i].image.height, f.state->spectrogram_rows);
            const std::vector<Color> got = pixels(sets[i].image);
            EXPECT_TRUE(std::all_of(got.begin(), got.end(), [&](Color p) { return p == want[i]; }))
                << c.fixed << " column " << i;
        }
        EXPECT_EQ(f.state->spectrogram_column, 1u);
        EXPECT_TRUE(f.state->pending_columns.empty());
    }
    f.state->spectrogram_column = 511;
    push_column(0.5f);
    ASSERT_EQ(draw_once().size(), 1u);
    EXPECT_EQ(f.state->spectrogram_column, 0u);
}

TEST(SpectrogramColourise, MapsLevelsThroughTheChosenTable) {
    const auto state = std::make_unique<ModulesState>(modules_state_new());
    const Theme t = theme_by_name("aurora");
    SpectrogramColumn levels{};
    const float values[] = {-1, 0, 0.5f, 1, 2, kNaN, 0.999f};
    std::copy(std::begin(values), std::end(values), levels.begin());
    const auto& map = state->fixed_colormap;
    const SpectrogramColours fixed = spectrogram_colourise(levels, true, map, t);
    const Color want_fixed[] = {map[0], map[0], map[127], map[255], map[255], map[0], map[254]};
    const SpectrogramColours themed = spectrogram_colourise(levels, false, map, t);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(fixed[i], want_fixed[i]) << values[i];
        const float x = std::isnan(values[i]) ? 0 : values[i];
        EXPECT_EQ(themed[i], ramp_sample(t.heat_ramp, 255, x)) << values[i];
    }
}

// Time runs left to right: the texture from the write position on fills
// the left part, the rest the right; with the position at 0, one image.
TEST_F(Spectrogram, ShowsTheHistoryInOneOrTwoParts) {
    draw_once();
    struct Case {
        std::uint64_t column;
        std::vector<Image> want;  // rects relative to the plot, as shares of W
    };
    for (const Case& c :
         {Case{0, {{{0, 0, 1, 1}, {0, 0, 1, 1}}}},
          Case{128, {{{0, 0, 0.75f, 1}, {0.25f, 0, 1, 1}}, {{0.75f, 0, 1, 1}, {0, 0, 0.25f, 1}}}},
          Case{511,
               {{{0, 0, 1.0f / 512, 1}, {511.0f / 512, 0, 1, 1}},
                {{1.0f / 512, 0, 1, 1}, {0, 0, 511.0f / 512, 1}}}}}) {
        f.state->spectrogram_column = c.column;
        f.state->pending_columns.clear();
        draw(PanelKind::Spectrogram);
        const ImRect r = plot_rect(kBlack);
        const std::vector<Image> got = images();
        ASSERT_EQ(got.size(), c.want.size()) << c.column;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const ImRect& w = c.want[i].rect;
            EXPECT_NEAR(got[i].rect.Min.x, r.Min.x + w.Min.x * r.GetWidth(), 1e-3) << c.column;
            EXPECT_NEAR(got[i].rect.Max.x, r.Min.x + w.Max.x * r.GetWidth(), 1e-3) << c.column;
            EXPECT_NEAR(got[i].rect.Min.y, r.Min.y, 1e-3) << c.column;
            EXPECT_NEAR(got[i].rect.Max.y, r.Max.y, 1e-3) << c.column;
            EXPECT_EQ(got[i].uv.Min, c.want[i].uv.Min) << c.column;
            EXPECT_EQ(got[i].uv.Max, c.want[i].uv.Max) << c.column;
        }
    }
}

// A reset blanks the whole texture at the next draw and keeps the write
// position; columns after it land where the position points.
TEST_F(Spectrogram, ClearRequestBlanksTheTexture) {
    draw_once();
    f.state->spectrogram_column = 40;
    push_column(1.0f);
    draw_once();
    modules_state_reset(*f.state);
    push_column(1.0f);
    const std::vector<TextureSet> sets = draw_once();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_FALSE(sets[0].pos);
    EXPECT_EQ(sets[0].image.width, 512u);
    EXPECT_TRUE(all_black(sets[0].image));
    EXPECT_EQ(sets[1].pos, (std::pair<std::uint32_t, std::uint32_t>{41, 0}));
    EXPECT_FALSE(f.state->spectrogram_clear);
    EXPECT_EQ(f.state->spectrogram_column, 42u);
}

// "Theme" and "Peak" choose the colour mode; the chosen one is shown
// selected.
TEST_F(Spectrogram, HeaderButtonsChooseTheColourMode) {
    struct Case {
        bool before;
        const char* click;
        bool after;
    };
    for (const Case& c : {Case{false, "Peak", true}, Case{true, "Theme", false},
                          Case{true, "Peak", true}, Case{false, "Theme", false}}) {
        f.fixed_colormap = c.before;
        draw(PanelKind::Spectrogram);
        ImVec2 at{}, theme_at{}, peak_at{};
        for (const LoggedText& t : rig->log.entries) {
            if (t.origin != TextOrigin::Button) continue;
            (t.text == "Theme" ? theme_at : peak_at) = t.rect.GetCenter();
        }
        at = std::string_view(c.click) == "Theme" ? theme_at : peak_at;
        ASSERT_GT(at.x, 0) << c.click;
        ImGui::SetCurrentContext(rig->ui->imgui);
        std::vector<ImDrawVert> selected;
        for (const ImDrawVert& v : rig->region_list->VtxBuffer)
            if (v.col == ImGui::GetColorU32(ImGuiCol_Header)) selected.push_back(v);
        ASSERT_FALSE(selected.empty()) << c.before;
        EXPECT_TRUE(bounds(selected).Contains(c.before ? peak_at : theme_at)) << c.before;
        EXPECT_FALSE(bounds(selected).Contains(c.before ? theme_at : peak_at)) << c.before;
        RigFrame click = frame;
        click.events = {{EvPointerMoved{at}, EvPointerButton{at, PointerButton::Primary, true, {}}},
                        {EvPointerButton{at, PointerButton::Primary, false, {}}}};
        panel_rig_draw(*rig, click, f, PanelKind::Spectrogram);
        EXPECT_EQ(f.fixed_colormap, c.after) << c.before << " " << c.click;
        RigFrame away = frame;
        away.events = {{EvPointerGone{}}};
        panel_rig_draw(*rig, away, f, PanelKind::Spectrogram);
    }
}

// A tone keeps its colour on a plot of any height. Where the plot has
// fewer pixel rows than the history, the pixel row over the tone's row
// shows the loudest of the rows it covers, not a blend with the dark rows
// around it. Region heights of 184 and 412 points give the plots of the
// default two- and four-row panels.
TEST_F(Spectrogram, TonesKeepTheirColourAtEveryPlotHeight) {
    ASSERT_TRUE(panel_rig_start_renderer(*rig));
    struct Height {
        float region, pixels_per_point;
    };
    const Height heights[] = {{184, 1}, {120, 1}, {250, 1}, {412, 1}, {184, 1.5f}, {100, 2}};
    frame.screen = ImVec2(520, 440);
    for (double hz : {1000.0, 5000.0, 10000.0, 15000.0, 17000.0, 19000.0}) {
        f = panel_fixture_new();
        const std::vector<StereoFrame> tone = sine(800, hz, 0.5f);
        SpectrogramColumn newest{};
        // Four draws of eight columns each: the newest 32 texture columns.
        for (int draw_no = 0; draw_no < 4; ++draw_no) {
            for (int i = 0; i < 8; ++i) modules_update(*f.state, tone, f.snapshot, false, 48000, 0);
            newest = f.state->pending_columns[f.state->pending_columns.size() - 1];
            frame.region_size = ImVec2(480, heights[0].region);
            draw(PanelKind::Spectrogram);
        }
        const auto row = static_cast<std::size_t>(std::max_element(newest.begin(), newest.end()) -
                                                  newest.begin());
        const Color want = ramp_sample(f.theme.heat_ramp, 255, newest[row]);
        for (const Height& h : heights) {
            frame.region_size = ImVec2(480, h.region);
            frame.native_pixels_per_point = h.pixels_per_point;
            draw(PanelKind::Spectrogram);
            const ImRect r = plot_rect(kBlack);
            const float ppp = h.pixels_per_point;
            const auto width = static_cast<std::size_t>(frame.screen.x * ppp);
            const auto x = static_cast<std::size_t>((r.Max.x - 10) * ppp);
            const float tone_y =
                r.Min.y + (static_cast<float>(row) + 0.5f) / 256.0f * r.GetHeight();
            Color brightest{};
            for (int dy = -3; dy <= 3; ++dy) {
                const auto y = static_cast<std::size_t>(tone_y * ppp + static_cast<float>(dy));
                const std::uint8_t* px = &rig->pixels[(y * width + x) * 4];
                if (px[0] + px[1] + px[2] > brightest.r + brightest.g + brightest.b)
                    brightest = color_opaque(px[0], px[1], px[2]);
            }
            const std::string where = fmt::format("{} Hz, {} points at {}x", hz, h.region, ppp);
            EXPECT_NEAR(brightest.r, want.r, 4) << where;
            EXPECT_NEAR(brightest.g, want.g, 4) << where;
            EXPECT_NEAR(brightest.b, want.b, 4) << where;
        }
        frame.native_pixels_per_point = 1;
    }
}

// --- All three --------------------------------------------------------------

// Rates the command line can give, and ones it should not: every vertex
// stays finite and nothing reads outside its table.
TEST_F(FrequencyPanels, OddSampleRatesDrawFiniteShapes) {
    for (double rate :
         {1.0, 40.0, 100.0, 16000.0, 192000.0, 0.0, -48000.0,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const std::vector<StereoFrame> tone = sine(4096, 1000, 0.5f);
        for (int i = 0; i < 3; ++i) modules_update(*f.state, tone, f.snapshot, false, rate, 0);
        for (PanelKind kind :
             {PanelKind::Spectrum, PanelKind::SpectrumBars, PanelKind::Spectrogram}) {
            draw(kind);
            EXPECT_TRUE(all_finite(rig->region_list)) << rate << " " << panel_kind_name(kind);
        }
        EXPECT_LT(f.state->spectrogram_column, 512u);
    }
}

}  // namespace
}  // namespace ostrel
