#include "report-export/card_text_fit.hpp"

#include <string>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Every character 10 pixels wide but the joiner and the variation
// selector, which add nothing: a room of 45 holds four characters, or three
// and the "…". The mark is given a width so that a cut before it would fit.
double ten_each(char32_t c) { return c == 0x200D || c == 0xFE0F ? 0 : 10; }

TEST(CardTextFit, TextsAreCutBetweenWholeCharactersWithAnEllipsis) {
    struct Case {
        const char* what;
        std::string text;
        double room;
        std::string expected;
    } const cases[] = {
        {"fits exactly", "abcd", 40, "abcd"},
        {"fits, invalid bytes kept for the escaping", "ab\xFF", 30, "ab\xFF"},
        {"one too many", "abcde", 45, "abc…"},
        {"spaces before the cut go", "ab   cdefg", 65, "ab…"},
        {"two-byte letters stay whole", "ééééé", 35, "éé…"},
        {"a mark stays with its letter", "abe\u0301cd", 45, "ab…"},
        {"a mark that fits is kept", "abe\u0301", 40, "abe\u0301"},
        {"a joined emoji stays whole", "a\U0001F469\u200D\U0001F467x", 35, "a…"},
        {"a skin tone stays with its emoji", "a\U0001F44D\U0001F3FDx", 35, "a…"},
        {"a right-to-left text ends with the ellipsis in stored order", "שלום עולם", 45, "שלו…"},
        {"an invalid byte in a cut text is U+FFFD",
         "a\xFF"
         "bcde",
         35, "a\uFFFD…"},
        {"no room for a letter leaves the ellipsis", "abc", 15, "…"},
        {"escaping comes after: an entity's letters are one character", "a&b<cd", 45, "a&b…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card_text_fit(c.text, c.room, ten_each), c.expected) << c.what;
    }
}

// A tag's length does not reach the measure: only its head is looked at,
// and a text past the bound is cut even where the room would hold it.
TEST(CardTextFit, OnlyTheHeadOfAHugeTextIsRead) {
    int measured = 0;
    const auto counted = [&](char32_t c) {
        ++measured;
        return ten_each(c);
    };
    const std::string huge(100000, 'x');
    const std::string cut = card_text_fit(huge, 1e9, counted);
    EXPECT_EQ(cut, std::string(kCardTextMaxBytes - 1, 'x') + "…");
    EXPECT_LE(measured, int(kCardTextMaxBytes) + 2);

    // The bound falls inside the last two-byte letter: the head ends
    // before it, on a whole character.
    const std::string halves = std::string(kCardTextMaxBytes - 1, 'x') + "éééé";
    EXPECT_EQ(card_text_fit(halves, 1e9, ten_each), std::string(kCardTextMaxBytes - 1, 'x') + "…");
    EXPECT_EQ(card_text_fit(halves, 55, ten_each), "xxxx…");
}

}  // namespace
}  // namespace ostrel
