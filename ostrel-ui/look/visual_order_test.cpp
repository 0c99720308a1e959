// Right-to-left texts turned into the left-to-right order of their glyphs.
// The expected orders and joined forms are worked out by hand from the
// Unicode bidirectional algorithm and the Arabic presentation forms.
#include "ostrel-ui/look/visual_order.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ostrel {
namespace {

struct OrderCase {
    const char* what;
    std::string logical;
    std::string visual;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }
};

class VisualOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VisualOrder, DrawsTheTextInReadingOrder) {
    const OrderCase& c = GetParam();
    std::string storage;
    EXPECT_EQ(visual_order(c.logical, storage), c.visual);
}

INSTANTIATE_TEST_SUITE_P(
    Names, VisualOrder,
    ::testing::Values(OrderCase{"Hebrew", "שלום עולם", "םלוע םולש"},
                      // A right-to-left name with digits and a Latin word: its first letter
                      // sets the direction, the number and the word keep their own order.
                      OrderCase{"HebrewDigitsLatin", "מיקס 2024 Final", "Final 2024 סקימ"},
                      // Brackets in a right-to-left run are mirrored.
                      OrderCase{"HebrewBrackets", "מאסטר (גרסה 2)", "(2 הסרג) רטסאמ"},
                      // seen initial, lam-alef final ligature, meem isolated.
                      OrderCase{"ArabicLigature", "سلام", "\uFEE1\uFEFC\uFEB3"},
                      // meem initial, reh final, hah initial, beh medial, alef final.
                      OrderCase{"Arabic", "مرحبا", "\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
                      // meem initial, zain final, yeh initial, jeem final; digits after
                      // Arabic letters are Arabic numbers, still read left to right.
                      OrderCase{"ArabicDigitsLatin", "مزيج 24 Mix",
                                "Mix 24 \uFE9E\uFEF3\uFEB0\uFEE3"},
                      // A left-to-right text keeps its direction around a Hebrew word.
                      OrderCase{"LatinAroundHebrew", "Mix מיקס v2", "Mix סקימ v2"},
                      // Direction controls decide the order and then draw nothing.
                      OrderCase{"Isolate", "A \u2068שלום\u2069 B", "A םולש B"},
                      OrderCase{"Mark", "\u200Fabc", "abc"},
                      // Each line in its own order and direction.
                      OrderCase{"Lines", "שלום\nMix עולם", "םולש\nMix םלוע"},
                      OrderCase{"InvalidBytes", "ש\xFFל", "ל\uFFFDש"}),
    [](const auto& info) { return std::string(info.param.what); });

// The texts most frames draw have no right-to-left letter: they come back
// as they are, without a copy.
TEST(VisualOrderLeftToRight, ReturnsTheTextItselfWithoutTouchingTheStorage) {
    for (const std::string_view text :
         {"", "Highest: -12.0 dB", "— / -0.3", "Ünï Mix · 3", "日本語", "١٢٣", "\xFF\xFE"}) {
        std::string storage = "untouched";
        const std::string_view shown = visual_order(text, storage);
        EXPECT_EQ(shown.data(), text.data()) << text;
        EXPECT_EQ(shown.size(), text.size()) << text;
        EXPECT_EQ(storage, "untouched") << text;
        EXPECT_FALSE(has_right_to_left(text)) << text;
    }
    for (const char* text : {"שלום", "سلام", "x \u202Eabc", "\u2067"}) {
        EXPECT_TRUE(has_right_to_left(text)) << text;
    }
}

TEST(BidiIsolate, WrapsOnlyRightToLeftTexts) {
    EXPECT_EQ(bidi_isolate("Final Mix 2"), "Final Mix 2");
    EXPECT_EQ(bidi_isolate("מיקס 2"), "\u2068מיקס 2\u2069");
}

}  // namespace
}  // namespace ostrel
