// Reading and writing targets in the form "targets.json" uses.
#include "ostrel-targets/reference_target.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ostrel-targets/test_targets.hpp"

namespace ostrel {
namespace {

// Sets only the two required members and leaves the rest at their defaults. This is the expected
// value for rows that add nothing, only nulls or only unknown keys.
ReferenceTarget minimal() {
    ReferenceTarget t;
    t.id = std::string("x");
    t.name = std::string("X");
    return t;
}

// The version is spliced in as raw text, so "1.0" and "-1" reach the parser as written. Doubled
// braces are fmt's literal braces.
std::string file_with(const std::string& preset, const std::string& version = "1") {
    return fmt::format("{{\"version\": {}, \"presets\": [{}]}}", version, preset);
}

struct TargetCase {
    const char* name;
    std::string text;
    std::optional<ReferenceTarget> expected;  // nothing = the document fails
};

TEST(ReferenceTargetJson, ReadingCases) {
    // Copies minimal() and applies edit, so each row names only what differs.
    auto with = [](auto edit) {
        ReferenceTarget t = minimal();
        edit(t);
        return t;
    };
    // Rules shown here: null is accepted for the optional members but refused for notes and
    // builtin. An integer -14 reads as a float, but the string "-14" is refused. The version must
    // be a non-negative whole number. Repeated keys are refused both inside mode and in a target.
    // A range needs two elements. The builtin flag is read from a file like any other member.
    const TargetCase cases[] = {
        {"id and name only", file_with(R"({"id": "x", "name": "X"})"), minimal()},
        {"integer lufs", file_with(R"({"id": "x", "name": "X", "lufs": -14})"),
         with([](auto& t) { t.lufs = -14.0f; })},
        {"null optionals",
         file_with(R"({"id": "x", "name": "X", "lufs": null, "true_peak_max_dbtp": null,
                      "lra_range_lu": null, "short_term_max_lufs": null})"),
         minimal()},
        {"tag after tolerance",
         file_with(R"({"id": "x", "name": "X", "mode": {"tolerance_lu": 2.0, "kind": "center"}})"),
         with([](auto& t) { t.mode = LoudnessMode::center(2.0f); })},
        {"extra keys in mode skipped",
         file_with(R"({"id": "x", "name": "X", "mode": {"kind": "ceiling", "tolerance_lu": "?"}})"),
         minimal()},
        {"range", file_with(R"({"id": "x", "name": "X", "lra_range_lu": [1, 9.5]})"),
         with([](auto& t) {
             t.lra_range_lu = std::array<float, 2>{1.0f, 9.5f};
         })},
        {"builtin flag read", file_with(R"({"id": "x", "name": "X", "builtin": true})"),
         with([](auto& t) { t.builtin = true; })},
        {"unknown key ignored", file_with(R"({"id": "x", "name": "X", "colour": {"r": [1]}})"),
         minimal()},
        {"version 2 accepted", file_with(R"({"id": "x", "name": "X"})", "2"), minimal()},
        {"center without tolerance",
         file_with(R"({"id": "x", "name": "X", "mode": {"kind": "center"}})"), std::nullopt},
        {"unknown mode", file_with(R"({"id": "x", "name": "X", "mode": {"kind": "window"}})"),
         std::nullopt},
        {"mode without kind", file_with(R"({"id": "x", "name": "X", "mode": {}})"), std::nullopt},
        {"mode kind twice",
         file_with(R"({"id": "x", "name": "X", "mode": {"kind": "ceiling", "kind": "ceiling"}})"),
         std::nullopt},
        {"short range", file_with(R"({"id": "x", "name": "X", "lra_range_lu": [1.0]})"),
         std::nullopt},
        {"repeated key", file_with(R"({"id": "x", "name": "X", "name": "Y"})"), std::nullopt},
        {"missing name", file_with(R"({"id": "x"})"), std::nullopt},
        {"null notes", file_with(R"({"id": "x", "name": "X", "notes": null})"), std::nullopt},
        {"null builtin", file_with(R"({"id": "x", "name": "X", "builtin": null})"), std::nullopt},
        {"string lufs", file_with(R"({"id": "x", "name": "X", "lufs": "-14"})"), std::nullopt},
        {"version 1.0", file_with(R"({"id": "x", "name": "X"})", "1.0"), std::nullopt},
        {"version -1", file_with(R"({"id": "x", "name": "X"})", "-1"), std::nullopt},
        {"no version", R"({"presets": []})", std::nullopt},
        {"no presets", R"({"version": 1})", std::nullopt},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        TargetFile file;
        auto r = read_json_text(c.text, file);
        // On a mismatch, prints the document and, when reading failed, the error text.
        ASSERT_EQ(static_cast<bool>(r), c.expected.has_value())
            << c.text << "\n"
            << (r ? std::string() : json_error_text(r.error()));
        if (r) {
            // Every accepting row holds exactly one preset.
            ASSERT_EQ(file.presets.size(), 1u);
            EXPECT_EQ(file.presets[0], *c.expected);
        }
    }
}

// The preset without "id" starts on the third line of the text, after two newlines. Only the
// prefix is compared, via rfind at position 0, so the column is not pinned.
TEST(ReferenceTargetJson, MissingFieldErrorNamesItsPlace) {
    TargetFile file;
    auto r = read_json_text("{\"version\": 1,\n \"presets\": [\n  {\"name\": \"X\"}]}", file);
    ASSERT_FALSE(r);
    EXPECT_EQ(json_error_text(r.error()).rfind("missing field `id` at line 3 column ", 0), 0u)
        << json_error_text(r.error());
}

// A NaN lufs is written as null, and null reads back as absent. So the round trip equals
// minimal(), not t.
TEST(ReferenceTargetJson, WritesAllElevenKeysAndNullForNonFinite) {
    ReferenceTarget t = minimal();
    t.lufs = std::numeric_limits<float>::quiet_NaN();
    JsonWriter w(JsonStyle::Compact);
    reference_target_to_json(w, t);
    EXPECT_EQ(
        w.text(),
        R"({"id":"x","name":"X","lufs":null,"mode":{"kind":"ceiling"},"true_peak_max_dbtp":null,)"
        R"("lra_range_lu":null,"short_term_max_lufs":null,"notes":"","source":"","retrieved":"",)"
        R"("builtin":false})");
    ReferenceTarget back;
    ASSERT_TRUE(read_json_text(w.text(), back));
    EXPECT_EQ(back, minimal());
}

// Both user-made target shapes, ceiling and center, must survive the pretty form unchanged.
TEST(ReferenceTargetJson, UserTargetsRoundTrip) {
    for (const ReferenceTarget& t : {test::user_ceiling_target(), test::user_center_target()}) {
        ReferenceTarget back;
        ASSERT_TRUE(read_json_text(write_json_text(t, JsonStyle::Pretty), back));
        EXPECT_EQ(back, t);
    }
}

}  // namespace
}  // namespace ostrel
