// Version texts from the update manifest, read into triples.
#include <gtest/gtest.h>

#include "ostrel-plugin/update/parse_version.hpp"

namespace ostrel {
namespace {

struct VersionCase {
    const char* text;
    std::optional<VersionTriple> want;
};

// clang-format off
const VersionCase kVersionCases[] = {
    {"0.6.2", VersionTriple{0, 6, 2}},
    {" v0.7.0 ", VersionTriple{0, 7, 0}},
    {"+1.+2.+3", std::nullopt},
    {"+1.+0.+0", std::nullopt},
    {"1.+2.3", std::nullopt},
    {"vv1.2.3", VersionTriple{1, 2, 3}},
    {"007.0.10", VersionTriple{7, 0, 10}},
    {"4294967295.4294967295.4294967295", VersionTriple{4294967295u, 4294967295u, 4294967295u}},
    {"4294967296.0.0", std::nullopt},
    {"0.0.4294967296", std::nullopt},
    {"18446744073709551615.0.0", std::nullopt},
    // Unicode white space at the ends: no-break space, ideographic space,
    // line separator, next line, tab and line feed.
    {"\u00A01.2.3\u3000", VersionTriple{1, 2, 3}},
    {"\u20281.2.3\u0085\t\n", VersionTriple{1, 2, 3}},
    {"1.2", std::nullopt},
    {"1", std::nullopt},
    {"", std::nullopt},
    {"v", std::nullopt},
    {"1.2.3-beta", std::nullopt},
    {"1.2.3+build", std::nullopt},
    {"1.2.3.4", std::nullopt},
    {"1..3", std::nullopt},
    {"1.2.", std::nullopt},
    {".1.2", std::nullopt},
    {"-1.2.3", std::nullopt},
    {"1.-2.3", std::nullopt},
    {"++1.2.3", std::nullopt},
    {"+.1.2", std::nullopt},
    {"V1.2.3", std::nullopt},
    {"1.2.3v", std::nullopt},
    {"1 .2.3", std::nullopt},
    {"1.2.3\u200B", std::nullopt},  // zero-width space is not white space
    {"\u00851.2.3x", std::nullopt},
    {"18446744073709551616.0.0", std::nullopt},
    {"0.0.99999999999999999999", std::nullopt},
    {"\uFF11.2.3", std::nullopt},  // a full-width digit is no ASCII digit
};
// clang-format on

TEST(ParseVersion, ReadsTheManifestsVersionTexts) {
    for (const VersionCase& c : kVersionCases) EXPECT_EQ(parse_version(c.text), c.want) << c.text;
}

TEST(ParseVersion, ComparesNumbersMajorFirst) {
    const auto v = [](const char* t) { return parse_version(t).value(); };
    EXPECT_LT(v("0.6.2"), v("0.6.10"));
    EXPECT_LT(v("0.6.99"), v("0.7.0"));
    EXPECT_LT(v("0.99.99"), v("1.0.0"));
    EXPECT_EQ(v("v0.6.2"), v(" 0.6.2"));
}

TEST(ParseVersion, FormatsWithoutPrefixOrSigns) {
    EXPECT_EQ(format_version(parse_version(" vv0.7.010 ").value()), "0.7.10");
}

}  // namespace
}  // namespace ostrel
