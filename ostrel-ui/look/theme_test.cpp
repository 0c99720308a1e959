#include "ostrel-ui/look/theme.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "ostrel-ui/look/oklch.hpp"

namespace ostrel {

std::ostream& operator<<(std::ostream& os, Color c) {
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ')';
}

namespace {

TEST(Theme, NamesSelectThemesExactlyAndUnknownNamesGiveAurora) {
    const std::pair<const char*, const char*> cases[] = {
        {"aurora", "aurora"}, {"graphite", "graphite"}, {"midnight", "midnight"},
        {"solar", "solar"},   {"slate", "slate"},       {"ember", "ember"},
        {"mono", "mono"},     {"Aurora", "aurora"},     {"mono ", "aurora"},
        {"", "aurora"},       {"Graphite", "aurora"},
    };
    for (auto [input, expected] : cases) EXPECT_EQ(theme_by_name(input).name, expected) << input;
}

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

TEST(Theme, RampsHaveTheirStopCounts) {
    for (const char* name : {"aurora", "graphite", "midnight", "solar", "slate", "ember", "mono"}) {
        const Theme t = theme_by_name(name);
        EXPECT_EQ(t.bar_ramp.size(), 2u) << name;
        EXPECT_EQ(t.heat_ramp.size(), std::string_view(name) == "mono" ? 3u : 4u) << name;
        EXPECT_EQ(t.heat_ramp.front().position, 0.0f) << name;
        EXPECT_EQ(t.heat_ramp.back().position, 1.0f) << name;
    }
}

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
