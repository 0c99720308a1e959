#include "report-export/overview_png.hpp"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "report-export/overview_svg.hpp"
#include "report-export/overview_test_fixture.hpp"

namespace ostrel {
namespace {

struct Image {
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<std::uint8_t> rgba;  // as stored: straight alpha

    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (std::size_t(y) * width + x) * 4;
    }
};

// The PNG's header fields, and its pixels read back without conversion.
Image decode(const std::vector<std::uint8_t>& png) {
    Image img;
    EXPECT_GE(png.size(), 33u);
    if (png.size() < 33) return img;
    const auto be32 = [&](std::size_t i) {
        return std::uint32_t(png[i]) << 24 | std::uint32_t(png[i + 1]) << 16 |
               std::uint32_t(png[i + 2]) << 8 | png[i + 3];
    };
    img.width = be32(16);
    img.height = be32(20);
    img.bit_depth = png[24];
    img.color_type = png[25];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    img.rgba.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, img.rgba.data(), 0, nullptr));
    return img;
}

Image render(const std::string& svg, float scale = 2.0f) {
    auto png = render_overview_png(svg, scale);
    EXPECT_TRUE(png) << (png ? "" : png.error());
    return png ? decode(png.value()) : Image{};
}

FileAnalysis track() {
    FileAnalysis a = card_track("Track.wav", {"PCM", 48000, 2, 187.5},
                                {-14.2, 6.3, -0.4f, -0.6f, -16.0f, 15.4f, 13.8f});
    a.title = "Rag Quiz 0123";
    for (int i = 0; i < 360; ++i) {
        a.points.push_back({double(i), float(-20 + 8 * std::sin(i * 0.1)), -3.0f, -18.0f});
    }
    return a;
}

CardStyle style() {
    return {"#0A0D14", "#1B1F29", "#E7EBF3", "#98A1B6", "#69DFCD", "#B6A3F0",
            "#5A6172", "#F56B7C", "Spotify", -14.0f,    -1.0f};
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Whether two renders differ anywhere inside rows [y0, y1) and columns
// [x0, x1).
bool area_differs(const Image& a, const Image& b, std::uint32_t x0, std::uint32_t x1,
                  std::uint32_t y0, std::uint32_t y1) {
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            for (int c = 0; c < 4; ++c) {
                if (a.at(x, y)[c] != b.at(x, y)[c]) return true;
            }
        }
    }
    return false;
}

bool rows_differ(const Image& a, const Image& b, std::uint32_t y0, std::uint32_t y1) {
    return area_differs(a, b, 0, a.width, y0, y1);
}

TEST(OverviewPng, CardIsTwiceItsSizeIn8BitRgbaAndOpaque) {
    const Image img = render(build_overview_svg(track(), style()));
    EXPECT_EQ(img.width, 1720u);
    EXPECT_EQ(img.height, 1200u);
    EXPECT_EQ(img.bit_depth, 8);
    EXPECT_EQ(img.color_type, PNG_COLOR_TYPE_RGBA);
    ASSERT_EQ(img.rgba.size(), 1720u * 1200u * 4u);
    const std::uint8_t* corner = img.at(4, 4);
    EXPECT_EQ(std::vector<int>(corner, corner + 4), (std::vector<int>{0x0A, 0x0D, 0x14, 255}));
}

// If the bundled faces were not found, the renderer would fall back to the
// same face for a family it does not know, and the two renders would match.
TEST(OverviewPng, CardTextsAreDrawnInTheBundledFaces) {
    const std::string svg = build_overview_svg(track(), style());
    const Image card = render(svg);
    const Image sans = render(
        replaced(svg, "Space Grotesk, Helvetica, Arial, sans-serif", "No Such Face, sans-serif"));
    const Image mono =
        render(replaced(svg, "JetBrains Mono, Menlo, monospace", "No Such Mono, monospace"));
    ASSERT_EQ(card.rgba.size(), sans.rgba.size());
    ASSERT_EQ(card.rgba.size(), mono.rgba.size());
    // The title's band (baseline 64, 22 px) is in Space Grotesk, the facts
    // line below it (baseline 90, 12 px) in JetBrains Mono.
    EXPECT_TRUE(rows_differ(card, sans, 2 * 40, 2 * 70));
    EXPECT_FALSE(rows_differ(card, sans, 2 * 78, 2 * 94));
    EXPECT_TRUE(rows_differ(card, mono, 2 * 78, 2 * 94));
    EXPECT_FALSE(rows_differ(card, mono, 2 * 40, 2 * 70));
}

// The renderer puts right-to-left text in visual order by itself, so the
// card keeps its texts in logical order, each user text isolated in its own
// direction. What it draws must equal the same card whose texts are given
// in their expected visual order and forced left to right. Both are drawn
// in one face that has every letter, so that a space takes the same width
// whichever run it falls in.
TEST(OverviewPng, RightToLeftTextsAreDrawnInReadingOrder) {
    struct Texts {
        std::string title, artist, target;
    };
    const Texts logical{"מיקס 2024 Final", "مزيج 24 Mix", "מיקס"};
    // The Arabic letters in their joined forms: meem initial, zain final,
    // yeh initial, jeem final.
    const Texts visual{"Final 2024 סקימ", "Mix 24 \uFE9E\uFEF3\uFEB0\uFEE3", "סקימ"};
    const auto card = [](const Texts& t, bool forced) {
        const auto text = [&](const std::string& s) {
            return forced ? "\u202D" + s + "\u202C" : s;  // LEFT-TO-RIGHT OVERRIDE … POP
        };
        FileAnalysis a = track();
        a.title = text(t.title);
        a.artist = text(t.artist);
        CardStyle s = style();
        s.target_name = text(t.target);  // over target: "<name> — +0.6 dB peaks"
        return replaced(replaced(build_overview_svg(a, s),
                                 "Space Grotesk, Helvetica, Arial, sans-serif", "DejaVu Sans"),
                        "JetBrains Mono, Menlo, monospace", "DejaVu Sans");
    };
    const std::string svg = card(logical, false);
    EXPECT_NE(svg.find(">\u2068מיקס 2024 Final\u2069</text>"), std::string::npos);
    EXPECT_NE(svg.find(">\u2068מיקס\u2069 — +0.6 dB peaks</text>"), std::string::npos);
    const Image drawn = render(svg);
    const Image expected = render(card(visual, true));
    const Image stored_order = render(card(logical, true));
    ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
    ASSERT_EQ(drawn.rgba.size(), stored_order.rgba.size());
    EXPECT_FALSE(rows_differ(drawn, expected, 0, drawn.height));
    // The order shows in the pixels: the title, the artist and the verdict
    // line differ when drawn in stored order.
    EXPECT_TRUE(rows_differ(expected, stored_order, 2 * 40, 2 * 70));
    EXPECT_TRUE(rows_differ(expected, stored_order, 2 * 76, 2 * 94));
    EXPECT_TRUE(rows_differ(expected, stored_order, 2 * 346, 2 * 364));
}

TEST(OverviewPng, TranslucentPixelsAreWrittenWithStraightAlpha) {
    const Image img =
        render(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
               R"(<rect width="4" height="4" fill="#FF8040" fill-opacity="0.5"/></svg>)",
               1.0f);
    ASSERT_EQ(img.width, 4u);
    const std::uint8_t* p = img.at(1, 1);
    EXPECT_NEAR(p[0], 255, 1);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 64, 2);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST(OverviewPng, RefusedDocumentsAndImpossibleSizesAreErrors) {
    struct Case {
        const char* what;
        std::string svg;
        float scale;
        const char* error;  // null: the renderer's own, non-empty text
    } const cases[] = {
        {"not XML", "<svg", 2.0f, nullptr},
        {"a raw control character",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><text>)"
         "\x1B"
         R"(</text></svg>)",
         2.0f, nullptr},
        {"zero width", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="8"/>)", 2.0f,
         "pixmap alloc failed"},
        {"zero scale", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)", 0.0f,
         "pixmap alloc failed"},
        {"beyond a pixel buffer",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="3e9" height="8"/>)", 2.0f,
         "pixmap alloc failed"},
        {"beyond the image surface",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="8"/>)", 1.0f,
         "pixmap alloc failed"},
    };
    for (const auto& c : cases) {
        auto r = render_overview_png(c.svg, c.scale);
        ASSERT_FALSE(r) << c.what;
        if (c.error) {
            EXPECT_EQ(r.error(), c.error) << c.what;
        } else {
            EXPECT_FALSE(r.error().empty()) << c.what;
        }
    }
}

TEST(OverviewPng, ACardWithControlCharactersInItsTextsRenders) {
    FileAnalysis a = track();
    a.title = "Intro\x01\x1B[0m";
    a.artist = "Art\x7F\xFF";
    CardStyle s = style();
    s.target_name = "Mine\x02";
    EXPECT_TRUE(render_overview_png(build_overview_svg(a, s), 2.0f));
}

// Texts of 100 000 characters render as a card like any other: they reach
// the renderer cut to their rooms.
TEST(OverviewPng, ACardWithHugeTextsRenders) {
    FileAnalysis a = track();
    a.title = repeated("Long title ", 100000);
    a.artist = repeated("אמן ארוך ", 100000);
    CardStyle s = style();
    s.target_name = repeated("Target ", 100000);
    const Image img = render(build_overview_svg(a, s));
    EXPECT_EQ(img.width, 1720u);
    EXPECT_EQ(img.height, 1200u);
}

// The cut is measured in the fonts the renderer draws with: a cut title,
// artist and target name draw nothing past their rooms (the title's ends
// 499 points in and the artist's 452, short of the plot; the verdict line's
// 282, inside its box), yet fill them to the last characters' width, in
// Latin letters wide and narrow and in the scripts the bundled faces lack.
TEST(OverviewPng, CutTextsStayInTheirRoomsAndFillThem) {
    struct Band {
        const char* what;
        std::uint32_t top, bottom, room_end, clear_end;
    } const bands[] = {
        {"title", 42, 71, 499, 860},
        {"artist", 76, 95, 452, 860},
        {"verdict line", 349, 364, 282, 289},  // the box's frame is at 290
    };
    FileAnalysis blank = track();
    blank.title = "";
    blank.artist = "";
    CardStyle nameless = style();
    nameless.target_name = "";
    const Image without = render(build_overview_svg(blank, nameless));
    for (const char* piece : {"W", "Mil ", "漢字", "שלום ", "Ωμέγα "}) {
        FileAnalysis a = track();
        a.title = repeated(piece, 2000);
        a.artist = a.title;
        CardStyle s = style();
        s.target_name = *a.title;
        const Image with = render(build_overview_svg(a, s));
        ASSERT_EQ(with.rgba.size(), without.rgba.size());
        for (const Band& b : bands) {
            const std::uint32_t y0 = 2 * b.top, y1 = 2 * b.bottom, end = 2 * b.room_end;
            EXPECT_FALSE(area_differs(with, without, end, 2 * b.clear_end, y0, y1))
                << b.what << ": " << piece;
            EXPECT_TRUE(area_differs(with, without, end - 2 * 40, end, y0, y1))
                << b.what << ": " << piece;
        }
    }
}

}  // namespace
}  // namespace ostrel
