/*
 * Checks the palette table and its helpers against values worked out by hand: which name selects
 * which theme, the translucent slots of one theme, the base colours and ramp stops of all seven,
 * the sampling of ramps at edges and inside, and the OKLCH to sRGB conversion. Each test reads its
 * cases from a table and tags a failure with the input, so one run reports every mismatch.
 */
#include "ostrel-ui/look/theme.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "ostrel-ui/look/oklch.hpp"

namespace ostrel {

// Lets gtest print a Color as (r,g,b,a) when an EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& os, Color c) {
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ')';
}

namespace {

// Covers an exact match for each name, then case changes, a trailing space and the empty string,
// all of which must fall back to aurora.
TEST(Theme, NamesSelectThemesExactlyAndUnknownNamesGiveAurora) {
    const std::pair<const char*, const char*> cases[] = {
        {"aurora", "aurora"}, {"graphite", "graphite"}, {"midnight", "midnight"},
        {"solar", "solar"},   {"slate", "slate"},       {"ember", "ember"},
        {"mono", "mono"},     {"Aurora", "aurora"},     {"mono ", "aurora"},
        {"", "aurora"},       {"Graphite", "aurora"},
    };
    for (auto [input, expected] : cases) EXPECT_EQ(theme_by_name(input).name, expected) << input;
}

// Graphite's translucent slots as worked values: B5 (0xaa, 0xaf, 0xb9) at alpha 26 must give grid
// (17, 18, 19, 26), which shows the channels being scaled by the alpha and rounded.
TEST(Theme, GraphiteSlotsMatchTheWorkedValues) {
    const Theme t = theme_by_name("graphite");
    EXPECT_EQ(t.grid, (Color{17, 18, 19, 26}));
    EXPECT_EQ(t.grid_strong, (Color{34, 35, 37, 51}));
    EXPECT_EQ(t.accent_soft, (Color{19, 30, 20, 33}));
    EXPECT_EQ(t.series2_fill, (Color{59, 65, 71, 89}));
    EXPECT_EQ(t.plot_text_soft, (Color{65, 65, 66, 71}));
    EXPECT_EQ(t.plot_text_mid, (Color{104, 105, 106, 114}));
    EXPECT_EQ(t.plot_label_strong, (Color{85, 88, 94, 140}));
    // Opaque slots carry their base colour.
    EXPECT_EQ(t.bg0, color_opaque(0x0c, 0x0d, 0x0f));
    EXPECT_EQ(t.plot_bg, t.bg2);
    EXPECT_EQ(t.plot_label, t.text_faint);
    EXPECT_EQ(t.series4, t.accent);
    EXPECT_EQ(t.plot_danger, color_opaque(0xea, 0x69, 0x6e));
    EXPECT_EQ(t.plot_grid, t.grid);
}

// The key colours of every theme: its twelve base colours and its two ramps.
TEST(Theme, EveryThemeCarriesItsBaseColoursAndRamps) {
    // Restates each theme's table entry independently, as literal numbers, so a slip in kThemes
    // shows up as a mismatch.
    struct Case {
        const char* name;
        std::uint32_t base[12];
        std::vector<std::pair<float, std::uint32_t>> bar, heat;
    };
    const Case cases[] = {
        {"aurora",
         {0x0a0d14, 0x10141d, 0x0d111a, 0x1b2130, 0x97a0b5, 0xe7ebf3, 0x98a1b6, 0x5c6478, 0x69dfcd,
          0xb6a3f0, 0xedbb64, 0xf56b7c},
         {{0, 0x60d8cd}, {1, 0xaa96eb}},
         {{0, 0x0a0d14}, {0.35f, 0x185a64}, {0.7f, 0x60d8cd}, {1, 0xebfac8}}},
        {"graphite",
         {0x0c0d0f, 0x121316, 0x0e0f12, 0x1e2126, 0xaaafb9, 0xe9ebee, 0x9aa0ab, 0x5e6470, 0x94e997,
          0xa9b9ca, 0xd8c972, 0xea696e},
         {{0, 0x6ee18c}, {1, 0xa0afc3}},
         {{0, 0x0c0d0f}, {0.35f, 0x285a37}, {0.7f, 0x6ee18c}, {1, 0xebfae1}}},
        {"midnight",
         {0x0a0d15, 0x101623, 0x0c111b, 0x1b2334, 0x8ca0be, 0xcfe8ff, 0x93a7c4, 0x5a6a85, 0x63b9fe,
          0xebb25f, 0xe8be62, 0xf66d67},
         {{0, 0x5fafff}, {1, 0xffb96e}},
         {{0, 0x0a0d15}, {0.35f, 0x1e4682}, {0.7f, 0x5fafff}, {1, 0xe6f0ff}}},
        {"solar",
         {0x100d0a, 0x16120d, 0x120f0b, 0x241e16, 0xc7b294, 0xf2ece4, 0xb0a491, 0x776853, 0xf6b669,
          0xed8c84, 0xe3ca69, 0xf36069},
         {{0, 0xe6b45a}, {1, 0xdc7864}},
         {{0, 0x100d0a}, {0.35f, 0x6e3c19}, {0.7f, 0xe6b45a}, {1, 0xfff0d2}}},
        {"slate",
         {0x121419, 0x171a20, 0x14161c, 0x232833, 0xaab4c3, 0xdfe6ee, 0x9aa5b5, 0x626c7c, 0x96bbe3,
          0xdeac83, 0xdbc77a, 0xe66e68},
         {{0, 0x96b9e1}, {1, 0xd7b991}},
         {{0, 0x121419}, {0.4f, 0x465f82}, {0.75f, 0x96b9e1}, {1, 0xf0f4fa}}},
        {"ember",
         {0x120e09, 0x181209, 0x140f0a, 0x271d12, 0xdcbe96, 0xffe8cf, 0xbfa98c, 0x7d6a4f, 0xfb9d59,
          0xed7665, 0xe9c769, 0xec5b57},
         {{0, 0xffa550}, {1, 0xeb694b}},
         {{0, 0x120e09}, {0.4f, 0x82461e}, {0.75f, 0xffa550}, {1, 0xfff0d7}}},
        {"mono",
         {0x0d0d0f, 0x131316, 0x0f0f12, 0x202024, 0xb4b4b9, 0xeaeaea, 0xa6a6ac, 0x67676e, 0xd7d7d7,
          0x989898, 0xdbc77a, 0xea696e},
         {{0, 0x78787c}, {1, 0xebebee}},
         {{0, 0x0d0d0f}, {0.5f, 0x78787c}, {1, 0xf8f8fa}}},
    };
    // Builds the expected opaque colour from 0xRRGGBB the way the theme table does.
    auto rgb = [](std::uint32_t v) {
        return color_opaque(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
    };
    // A failing ASSERT_EQ only returns from this lambda, so a wrong stop count skips the per-stop
    // checks without indexing past the shorter list.
    auto expect_stops = [&](std::span<const ColorStop> got,
                            const std::vector<std::pair<float, std::uint32_t>>& want,
                            const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Exact float equality holds because both sides come from the same float literals.
            EXPECT_EQ(got[i].position, want[i].first) << what << " " << i;
            EXPECT_EQ(color_opaque(got[i].r, got[i].g, got[i].b), rgb(want[i].second))
                << what << " " << i;
        }
    };
    for (const Case& c : cases) {
        // Adds the theme name to every failure inside this iteration.
        SCOPED_TRACE(c.name);
        const Theme t = theme_by_name(c.name);
        // B5 is only used translucent.
        const Color* opaque_slots[12] = {&t.bg0,    &t.bg1,     &t.bg2,      &t.border,
                                         nullptr,   &t.text,    &t.text_dim, &t.text_faint,
                                         &t.accent, &t.accent2, &t.warn,     &t.danger};
        for (int i = 0; i < 12; ++i) {
            if (!opaque_slots[i]) continue;
            EXPECT_EQ(*opaque_slots[i], rgb(c.base[i])) << "B" << i + 1;
        }
        // B5 has no opaque slot, so it is checked through grid_strong at alpha 51 instead.
        const Color b5 = rgb(c.base[4]);
        EXPECT_EQ(t.grid_strong, color_at_alpha(b5.r, b5.g, b5.b, 51));
        expect_stops(t.bar_ramp, c.bar, "bar_ramp");
        expect_stops(t.heat_ramp, c.heat, "heat_ramp");
    }
}

// Also pins the ends of each heat ramp to 0 and 1, which ramp_sample needs so that a clamped x
// always lands on a segment.
TEST(Theme, RampsHaveTheirStopCounts) {
    for (const char* name : {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
        const Theme t = theme_by_name(name);
        EXPECT_EQ(t.bar_ramp.size(), 2u) << name;
        EXPECT_EQ(t.heat_ramp.size(), std::string_view(name) == "mono" ? 3u : 4u) << name;
        EXPECT_EQ(t.heat_ramp.front().position, 0.0f) << name;
        EXPECT_EQ(t.heat_ramp.back().position, 1.0f) << name;
    }
}

// Cases: midpoint truncation (127), clamping below 0 and above 1, alpha 0, a single stop at any x,
// a position shared by two segments, the ends of real theme ramps, and NaN reading as the start of
// the ramp.
TEST(RampSample, ClampsInterpolatesTruncatesAndPremultiplies) {
    const std::array<ColorStop, 2> bw{{{0.0f, 0, 0, 0}, {1.0f, 255, 255, 255}}};
    const std::array<ColorStop, 1> white{{{0.5f, 255, 255, 255}}};
    const std::array<ColorStop, 3> shared{{{0.0f, 0, 0, 0}, {0.5f, 100, 0, 0}, {1.0f, 200, 0, 0}}};
    const Theme aurora = theme_by_name("aurora");
    struct Case {
        std::span<const ColorStop> stops;
        std::uint8_t alpha;
        float x;
        Color expected;
    } cases[] = {
        {bw, 255, 0.5f, {127, 127, 127, 255}},
        {bw, 255, -3.0f, {0, 0, 0, 255}},
        {bw, 255, 7.0f, {255, 255, 255, 255}},
        {bw, 0, 0.7f, {0, 0, 0, 0}},
        {white, 128, 0.9f, {128, 128, 128, 128}},
        {white, 255, 0.0f, {255, 255, 255, 255}},
        {shared, 255, 0.5f, {100, 0, 0, 255}},
        {shared, 255, 0.75f, {150, 0, 0, 255}},
        {aurora.heat_ramp, 255, -1.0f, color_opaque(0x0a, 0x0d, 0x14)},
        {aurora.heat_ramp, 255, 2.0f, color_opaque(0xeb, 0xfa, 0xc8)},
        {aurora.bar_ramp, 255, 1.0f, color_opaque(0xaa, 0x96, 0xeb)},
        {bw, 255, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ramp_sample(c.stops, c.alpha, c.x), c.expected) << "x=" << c.x;
    }
}

// Black and white at L 0 and 1 whatever the hue, a known red, and inputs far outside the sRGB
// gamut, where each channel must clamp on its own.
TEST(Oklch, ConvertsToSrgbWithClamping) {
    struct Case {
        float L, C, h;
        Color expected;
    } cases[] = {
        {0.0f, 0.0f, 123.0f, {0, 0, 0, 255}},
        {1.0f, 0.0f, 321.0f, {255, 255, 255, 255}},
        // sRGB red in OKLCH.
        {0.627955f, 0.257683f, 29.2339f, {255, 0, 0, 255}},
        // Far outside the gamut: each channel clamps on its own.
        {0.7f, 0.6f, 140.0f, {0, 219, 0, 255}},
        {2.0f, 0.0f, 0.0f, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oklch_to_srgb(c.L, c.C, c.h), c.expected) << c.L << " " << c.C << " " << c.h;
    }
}

}  // namespace
}  // namespace ostrel
