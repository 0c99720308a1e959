#include "ostrel-ui/look/fonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "ostrel-ui/look/logo.hpp"
#include "window-bridge/textures.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

using Names = std::vector<std::string>;

TEST(Fonts, SetupRegistersTheFiveFacesAndFourFamilies) {
    const FontDefinitions d = fonts_setup();
    for (const char* name : {"sg-regular", "sg-medium", "sg-bold", "jbm-regular", "jbm-medium"}) {
        ASSERT_TRUE(d.font_data.contains(name)) << name;
        const auto bytes = d.font_data.at(name).bytes;
        ASSERT_GT(bytes.size(), 1000u) << name;
        // TrueType files begin with version 1.0.
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[1], 1);
    }
    EXPECT_TRUE(d.font_data.contains("default"));
    const Names prop = d.families.at(FontFamily::proportional());
    EXPECT_EQ(Names(prop.begin(), prop.begin() + 2), (Names{"sg-medium", "sg-regular"}));
    EXPECT_EQ(d.families.at(FontFamily::monospace()), Names{"jbm-regular"});
    EXPECT_EQ(d.families.at(FontFamily::named("sg-bold")).front(), "sg-bold");
    EXPECT_EQ(d.families.at(FontFamily::named("jbm-medium")), Names{"jbm-medium"});
}

class FontAtlas : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = ui_context_new();
        fonts_install(ctx->fonts, fonts_setup());
    }
    void TearDown() override { ui_context_free(ctx); }
    bool bake(float ppp) {
        return fonts_prepare(ctx->fonts, *ImGui::GetIO().Fonts, ctx->textures, ppp);
    }
    UiContext* ctx = nullptr;
};

TEST_F(FontAtlas, BakesAtThePixelSizeAndMergesTheMissingSymbols) {
    ASSERT_TRUE(bake(2.0f));
    ImFont* body = fonts_get(ctx->fonts, ctx->fonts.body);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->FontSize, 26.0f);  // 13 points at 2 pixels per point
    EXPECT_FLOAT_EQ(body->FontSize * body->Scale, 13.0f);
    EXPECT_NE(body->FindGlyphNoFallback(0x2713), nullptr);  // check mark
    EXPECT_NE(body->FindGlyphNoFallback(0x270E), nullptr);  // pencil
    EXPECT_NE(body->FindGlyphNoFallback(0x2014), nullptr);  // em dash
    EXPECT_NE(body->FindGlyphNoFallback(0x00D7), nullptr);  // multiplication sign

    // The atlas went to the texture registry as one whole image.
    const TexturesDelta delta = textures_take(ctx->textures);
    ASSERT_EQ(delta.set.size(), 1u);
    EXPECT_FALSE(delta.set[0].pos.has_value());
    EXPECT_EQ(delta.set[0].id, ctx->fonts.texture_id);

    // Nothing changed: no bake.
    EXPECT_FALSE(bake(2.0f));
}

TEST_F(FontAtlas, NewSizeIsBakedBeforeTheNextPassAndZoomRebakes) {
    ASSERT_TRUE(bake(1.0f));
    const FontKey bold{FontFamily::named("sg-bold"), 20.0f};
    ImFont* before = fonts_get(ctx->fonts, bold);
    EXPECT_EQ(before, fonts_get(ctx->fonts, ctx->fonts.body));  // stands in until baked
    ASSERT_TRUE(bake(1.0f));
    ImFont* after = fonts_get(ctx->fonts, bold);
    ASSERT_NE(after, nullptr);
    EXPECT_FLOAT_EQ(after->FontSize, 20.0f);
    ASSERT_TRUE(bake(1.5f));
    EXPECT_FLOAT_EQ(fonts_get(ctx->fonts, bold)->FontSize, 30.0f);
    // The atlas keeps its texture id across bakes.
    const TexturesDelta delta = textures_take(ctx->textures);
    for (const TextureSet& s : delta.set) EXPECT_EQ(s.id, ctx->fonts.texture_id);
}

// Every size and face points at the program's own bytes: a copy per size
// cost the first frame most of its bake and stayed in memory. Clearing the
// atlas (again at teardown) must leave those bytes alone.
TEST_F(FontAtlas, SizesShareTheFaceBytesInsteadOfCopyingThem) {
    for (float size : {8.0f, 9.0f, 11.0f, 13.0f, 22.0f}) {
        fonts_get(ctx->fonts, {FontFamily::proportional(), size});
        fonts_get(ctx->fonts, {FontFamily::monospace(), size});
    }
    ASSERT_TRUE(bake(1.0f));
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_GE(atlas.ConfigData.Size, 20);
    for (const ImFontConfig& c : atlas.ConfigData) {
        const bool ours = std::any_of(
            ctx->fonts.definitions.font_data.begin(), ctx->fonts.definitions.font_data.end(),
            [&](const auto& d) { return d.second.bytes.data() == c.FontData; });
        EXPECT_TRUE(ours) << c.Name;
        EXPECT_FALSE(c.FontDataOwnedByAtlas) << c.Name;
    }
    ASSERT_TRUE(bake(2.0f));
    EXPECT_NE(fonts_get(ctx->fonts, ctx->fonts.body)->FindGlyphNoFallback(0x2014), nullptr);
}

// Texts laid out where nobody sees them stand in with the body font and
// leave the bake as it is; seen, the same texts are baked.
TEST_F(FontAtlas, UnseenTextsAskForNoSizeAndNoGlyph) {
    ASSERT_TRUE(bake(1.0f));
    const FontKey mono{FontFamily::monospace(), 22.0f};
    ImFont* body = fonts_get(ctx->fonts, ctx->fonts.body);
    ctx->fonts.unseen = true;
    EXPECT_EQ(fonts_get(ctx->fonts, mono), body);
    fonts_want_text(ctx->fonts, "Жук");
    EXPECT_FALSE(fonts_stand_in(ctx->fonts));
    EXPECT_FALSE(bake(1.0f));
    ctx->fonts.unseen = false;
    fonts_get(ctx->fonts, mono);
    fonts_want_text(ctx->fonts, "Жук");
    ASSERT_TRUE(bake(1.0f));
    EXPECT_NE(fonts_get(ctx->fonts, mono), body);
    EXPECT_NE(fonts_get(ctx->fonts, mono)->FindGlyphNoFallback(0x0416), nullptr);
}

// Greek, Cyrillic and Hebrew come from the embedded faces, CJK from an
// installed one (fonts-wqy-microhei); a character nothing has, and one
// beyond the toolkit's 16 bits, draw as one replacement box each.
TEST_F(FontAtlas, BakesTheGlyphsTextsAskForAndDrawsTheRestAsOneBoxEach) {
    ASSERT_TRUE(bake(1.0f));
    const FontKey keys[] = {
        ctx->fonts.body, {FontFamily::monospace(), 9.0f}, {FontFamily::named("sg-bold"), 15.0f}};
    for (const FontKey& key : keys) fonts_get(ctx->fonts, key);
    ASSERT_TRUE(bake(1.0f));
    EXPECT_EQ(fonts_get(ctx->fonts, ctx->fonts.body)->FindGlyphNoFallback(0x0416), nullptr);

    fonts_want_text(ctx->fonts, "Жук Ωμέγα שלום 漢字 \xF0\x9F\x8E\xB5 \xEE\x80\x80");
    EXPECT_TRUE(fonts_stand_in(ctx->fonts));
    ASSERT_TRUE(bake(1.0f));
    for (const FontKey& key : keys) {
        const ImFont* font = fonts_get(ctx->fonts, key);
        for (const ImWchar c : {0x0416, 0x03A9, 0x05E9, 0x6F22, 0x5B57}) {
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
        }
        ASSERT_NE(font->FallbackGlyph, nullptr);
        EXPECT_EQ(font->FallbackGlyph->Codepoint, kReplacementGlyph);
        // U+1F3B5 and the private-use U+E000: one box each, as wide as one.
        const float box = font->FallbackGlyph->AdvanceX;
        for (const char* text : {"\xF0\x9F\x8E\xB5", "\xEE\x80\x80"}) {
            EXPECT_FLOAT_EQ(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text).x, box);
        }
    }
    // Asked for again, nothing is baked again.
    fonts_want_text(ctx->fonts, "Жук 漢字");
    EXPECT_FALSE(bake(1.0f));
}

// A mark, not a second "OSTREL": each column's ink is one vertical stroke,
// which no word's letters give, and the strokes reach across the width.
TEST(Logo, IsAWhiteMarkOfStrokesAcrossTheWidthWithItsShapeInAlpha) {
    const ColorImage logo = logo_image();
    ASSERT_EQ(logo.width, 318u);
    ASSERT_EQ(logo.height, 66u);
    ASSERT_EQ(logo.rgba.size(), 318u * 66u * 4u);
    std::size_t solid = 0, clear = 0;
    for (std::size_t i = 0; i < logo.rgba.size(); i += 4) {
        EXPECT_EQ(logo.rgba[i], 255);
        if (logo.rgba[i + 3] == 255) ++solid;
        if (logo.rgba[i + 3] == 0) ++clear;
    }
    EXPECT_GT(solid, 2000u);
    EXPECT_GT(clear, 318u * 66u / 3);
    auto inked = [&](std::uint32_t x, std::uint32_t y) {
        return logo.rgba[(y * 318 + x) * 4 + 3] > 128;
    };
    std::uint32_t first = 318, last = 0;
    for (std::uint32_t x = 0; x < 318; ++x) {
        int runs = 0;
        for (std::uint32_t y = 0; y < 66; ++y) {
            if (inked(x, y) && (y == 0 || !inked(x, y - 1))) ++runs;
        }
        EXPECT_LE(runs, 1) << "column " << x;
        if (runs > 0) first = std::min(first, x), last = std::max(last, x);
    }
    EXPECT_LT(first, 16u);
    EXPECT_GT(last, 300u);
}

}  // namespace
}  // namespace ostrel
