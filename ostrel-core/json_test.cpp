// The JSON layer: what the tree keeps, the writer's exact forms, and depth.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/json_tree.hpp"
#include "ostrel-core/json_values.hpp"
#include "ostrel-core/json_writer.hpp"

namespace ostrel {
namespace {

// Both "b" members stay in text order, and each number's kind follows its literal: 1 is Unsigned,
// -2 Signed, 1.0 and 1e2 Float though whole, and 18446744073709551616, one past the u64 maximum,
// falls to Float because it does not fit 64 bits.
TEST(JsonTree, KeepsKeyOrderDuplicatesAndNumberKinds) {
    auto doc = parse_json(R"({"b": 1, "a": -2, "b": 1.0, "c": 1e2, "d": 18446744073709551616})");
    ASSERT_TRUE(doc);
    std::vector<std::pair<std::string, JsonKind>> seen;
    for (JsonRef m = doc.value().root().first_child(); m; m = m.next()) {
        seen.emplace_back(m.key(), m.kind());
    }
    std::vector<std::pair<std::string, JsonKind>> expected = {
        {"b", JsonKind::Unsigned}, {"a", JsonKind::Signed}, {"b", JsonKind::Float},
        {"c", JsonKind::Float},    {"d", JsonKind::Float},
    };
    EXPECT_EQ(seen, expected);
}

TEST(JsonTree, ErrorsNameLineAndColumn) {
    LayoutState s;
    auto r = read_json_text("{\n  \"columns\": 4,\n  \"rows\": 1,\n  \"columns\": 5\n}", s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().line, 4u);
    EXPECT_EQ(json_error_text(r.error()).find("duplicate field `columns` at line 4"), 0u)
        << json_error_text(r.error());

    // tru fails inside the parser; the line comes from parse_error's offset, and the last check
    // shows describe stripped the library's prefix.
    auto bad = parse_json("{\n  \"a\": tru\n}");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().line, 2u);
    EXPECT_EQ(json_error_text(bad.error()).find("[json.exception"), std::string::npos);
}

// Each text must fail: empty or blank input, trailing content, a byte-order mark, trailing commas,
// a missing colon, a raw control byte in a string, a leading zero, an exponent beyond double
// range, NaN, a comment and a vertical tab, which is not JSON whitespace.
TEST(JsonTree, RefusesWhatIsNotExactlyOneValue) {
    for (const char* text :
         {"", " ", "{} {}", "{}x", "\xEF\xBB\xBF{}", "{\"a\": 1,}", "[1,]", "{\"a\" 1}", "\"\x01\"",
          "\"\xC3\"", "01", "1e999", "NaN", "// c\n{}", "{}\v"}) {
        EXPECT_FALSE(parse_json(text)) << text;
    }
    // Built with explicit lengths so the NUL byte stays in; parse_json rejects it before the
    // parser could stop there and accept "{}".
    for (std::string text : {std::string("{}\0garbage", 10), std::string("{\"a\": \"\0\"}", 10)}) {
        EXPECT_FALSE(parse_json(text));
    }
}

TEST(JsonTree, DeepNestingNeitherOverflowsNorFails) {
    constexpr int kDepth = 50000;
    std::string deep(kDepth, '[');
    deep.append(kDepth, ']');
    auto doc = parse_json(deep);
    ASSERT_TRUE(doc);
    // One node per '[', so 50000 arrays give 50000 nodes, built with an explicit stack rather than
    // recursion.
    EXPECT_EQ(doc.value().nodes.size(), static_cast<std::size_t>(kDepth));

    // Deep inside an unknown key the record is still read; under a known key
    // it fails without descending.
    EXPECT_TRUE(instance_state_from_json("{\"x\": " + deep + ", \"v\": 5}"));
    EXPECT_FALSE(instance_state_from_json("{\"layout\": " + deep + "}"));
    std::string unclosed(kDepth, '{');
    // Input that ends inside open objects fails instead of returning a partial tree.
    EXPECT_FALSE(parse_json(unclosed));
}

TEST(JsonWriter, FloatsInTheirShortestForm) {
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1.0"},    {0.5f, "0.5"},    {2.4f, "2.4"},     {-14.0f, "-14.0"},
        {0.0f, "0.0"},    {-0.0f, "-0.0"},  {0.1f, "0.1"},     {16777216.0f, "16777216.0"},
        {1e20f, "1e+20"}, {1e-7f, "1e-07"}, {-23.7f, "-23.7"}, {3.4028235e38f, "3.4028235e+38"},
    };
    // Whole values gain ".0", while exponent forms such as "1e+20" stay as written because they
    // already hold 'e'.
    for (auto [value, text] : cases) EXPECT_EQ(format_float32(value), text);

    JsonWriter w(JsonStyle::Compact);
    w.begin_array();
    // Neither value has a JSON form, so both are written as null.
    w.float32(std::numeric_limits<float>::quiet_NaN());
    w.float32(-std::numeric_limits<float>::infinity());
    w.end_array();
    EXPECT_EQ(w.text(), "[null,null]");
}

TEST(JsonWriter, EveryFiniteFloatReadsBackBitForBit) {
    // The fixed seed gives the same 200000 bit patterns every run; non-finite patterns are skipped
    // since they are written as null.
    std::mt19937 rng(1770);
    for (int i = 0; i < 200000; ++i) {
        float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        float back = 0.0f;
        ASSERT_TRUE(read_json_text(format_float32(f), back));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f))
            << format_float32(f);
    }
}

TEST(JsonWriter, EscapeTable) {
    std::string out;
    // The explicit length 16 keeps every byte, multi-byte UTF-8 included; only the quote,
    // backslash and bytes below 0x20 are escaped.
    append_json_string(out, std::string("\"\\\b\t\n\f\r\x01\x1f\x7f/é–", 16));
    EXPECT_EQ(out, "\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/é–\"");
    std::string nul;
    append_json_string(nul, std::string_view("\0", 1));
    EXPECT_EQ(nul, "\"\\u0000\"");
    std::string back;
    // The escaped text parses back to the original bytes.
    ASSERT_TRUE(read_json_text(out, back));
    EXPECT_EQ(back, std::string("\"\\\b\t\n\f\r\x01\x1f\x7f/é–", 16));
}

TEST(JsonWriter, PrettyAndCompactContainers) {
    for (JsonStyle style : {JsonStyle::Pretty, JsonStyle::Compact}) {
        JsonWriter w(style);
        w.begin_object();
        w.key("a");
        w.begin_array();
        w.end_array();
        w.key("b");
        w.begin_object();
        w.end_object();
        w.key("c");
        w.begin_array();
        w.unsigned_integer(1);
        w.begin_object();
        w.key("d");
        w.null();
        w.end_object();
        w.end_array();
        w.end_object();
        // Pretty style breaks lines only inside containers that have items, so empty [] and {}
        // stay on one line; compact style has no whitespace.
        EXPECT_EQ(w.text(), style == JsonStyle::Pretty
                                ? "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    {\n"
                                  "      \"d\": null\n    }\n  ]\n}"
                                : "{\"a\":[],\"b\":{},\"c\":[1,{\"d\":null}]}");
    }
}

}  // namespace
}  // namespace ostrel
