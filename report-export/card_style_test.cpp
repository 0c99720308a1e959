#include "report-export/card_style.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "report-export/card_verdict.hpp"

namespace ostrel {
namespace {

TEST(CardStyle, ColoursAreUpperCaseHexOfTheStoredChannels) {
    EXPECT_EQ(card_color_text({15, 13, 12, 255}), "#0F0D0C");
    EXPECT_EQ(card_color_text({255, 0, 171, 40}), "#FF00AB");
}

// The graphite theme's worked translucent values over its bg0 #0C0D0F.
TEST(CardStyle, TranslucentSlotsAreLaidOverTheBackgroundOnce) {
    struct Case {
        Color slot;
        Color over;
    } const cases[] = {
        {{17, 18, 19, 26}, {27, 29, 32, 255}},    // grid: the rings stay visible
        {{85, 88, 94, 140}, {90, 93, 100, 255}},  // plot_label_strong
        {{200, 210, 220, 255}, {200, 210, 220, 255}},
        {{0, 0, 0, 0}, {12, 13, 15, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(card_color_over(c.slot, {12, 13, 15, 255}), c.over) << int(c.slot.a);
    }
}

TEST(CardStyle, TakesTheThemeAndTheTargetsLimits) {
    ReferenceTarget spotify;
    spotify.name = "Spotify";
    spotify.lufs = -14.0f;
    spotify.true_peak_max_dbtp = -1.0f;
    const CardStyle s = card_style_new(theme_by_name("graphite"), &spotify);
    EXPECT_EQ(s.bg, "#0C0D0F");
    EXPECT_EQ(s.ring, "#1B1D20");
    EXPECT_EQ(s.text, "#E9EBEE");
    EXPECT_EQ(s.text_dim, "#9AA0AB");
    EXPECT_EQ(s.accent, "#94E997");
    EXPECT_EQ(s.accent2, "#A9B9CA");
    EXPECT_EQ(s.target_ring, "#5A5D64");
    EXPECT_EQ(s.danger, "#EA696E");
    EXPECT_EQ(s.target_name, "Spotify");
    EXPECT_EQ(s.target_lufs, -14.0f);
    EXPECT_EQ(s.target_true_peak, -1.0f);

    const CardStyle none = card_style_new(theme_by_name("graphite"), nullptr);
    EXPECT_EQ(none.target_name, "");
    EXPECT_FALSE(none.target_lufs || none.target_true_peak);

    // A limit typed as not-a-number in the targets window stays in memory
    // until the file is read again; it places no ring and judges nothing.
    ReferenceTarget broken;
    broken.name = "X";
    broken.lufs = NAN;
    broken.true_peak_max_dbtp = INFINITY;
    const CardStyle b = card_style_new(theme_by_name("graphite"), &broken);
    EXPECT_EQ(b.target_name, "X");
    EXPECT_FALSE(b.target_lufs || b.target_true_peak);
}

// One rule judges the TRUE PEAK tile and the verdict: an excess counts
// above 0.1, and a limit 0.1 away in 32-bit floats is not above it.
TEST(CardExcess, CountsOnlyWhatLiesClearlyAboveTheSlack) {
    struct Case {
        double value;
        float limit;
        std::optional<double> excess;
    } const cases[] = {
        {-9.2, -14.0f, 4.8},           {0.3f, -1.0f, 1.3},
        {-0.8f, -1.0f, 0.2},           {-13.89, -14.0f, 0.11},
        {-0.9f, -1.0f, std::nullopt},   // 0.1000000238 in 32-bit arithmetic
        {-0.2f, -0.3f, std::nullopt},   // 0.1000000089
        {-13.9, -14.0f, std::nullopt},  // exactly 0.1 as the user sees it
        {-22.9, -23.0f, std::nullopt},  // 0.1000000000000014 in 64-bit
        {-20.0, -14.0f, std::nullopt},  // quieter than a ceiling
        {NAN, -1.0f, std::nullopt},    {-INFINITY, -14.0f, std::nullopt},
        {INFINITY, -14.0f, INFINITY},
    };
    for (const auto& c : cases) {
        const auto got = card_excess(c.value, c.limit);
        ASSERT_EQ(got.has_value(), c.excess.has_value()) << c.value << " vs " << c.limit;
        if (!got) continue;
        if (std::isinf(*c.excess)) {
            EXPECT_EQ(*got, *c.excess);
        } else {
            EXPECT_NEAR(*got, *c.excess, 1e-6) << c.value << " vs " << c.limit;
        }
    }
}

}  // namespace
}  // namespace ostrel
