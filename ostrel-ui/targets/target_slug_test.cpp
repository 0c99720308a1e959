// Target ids from names, and the form's reading of what was typed: slugs,
// typed numbers, the order of the messages and the target a Save builds.
#include "ostrel-ui/targets/target_slug.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-ui/targets/target_form.hpp"

namespace ostrel {
namespace {

// A bare user target; only its id matters to the id checks below.
ReferenceTarget user_target(std::string id) {
    ReferenceTarget t;
    t.id = std::move(id);
    t.name = "User";
    return t;
}

TEST(TargetSlug, LowerCasesAndJoinsLettersAndDigitsWithDashes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Spotify (copy)", "spotify-copy"},
        {"  My Mix!! ", "my-mix"},
        {"!!", "target"},
        {"", "target"},
        {"Ünï Mix", "ünï-mix"},
        {"-14 LUFS / -1 dBTP", "14-lufs-1-dbtp"},
        // Control characters, DEL, C1 controls and bytes that are not UTF-8
        // separate words like any other non-letter.
        {"My\tMix\x01\n", "my-mix"},
        {"a\x7f"
         "b\u0085c",
         "a-b-c"},
        {"a\xff\xfe"
         "b",
         "a-b"},
        {"\x01\x02", "target"},
        // Full Unicode lower-casing: the final sigma; İ becomes i and a
        // combining dot, which is no letter; letters and digits of other
        // scripts stay.
        {"ΟΔΟΣ ΣΑΣ", "οδος-σας"},
        {"İstanbul", "i-stanbul"},
        {"Mix ٣ Ⅻ", "mix-٣-ⅻ"},
        {"日本 マスター", "日本-マスター"},
    };
    for (const auto& [name, slug] : cases) EXPECT_EQ(target_slug(name), slug) << name;
}

TEST(TargetSlug, UniqueIdSkipsIdsThatExist) {
    // The expected ids rely on the built-in list holding "spotify" and "cd-master", and holding
    // "ebu-r128" rather than "ebu-r-128". So "Spotify" gets a suffix while "EBU R 128" keeps its
    // bare slug.
    const std::vector<ReferenceTarget> builtins = builtin_targets();
    std::vector<ReferenceTarget> with_copies = builtins;
    with_copies.push_back(user_target("spotify-copy"));
    std::vector<ReferenceTarget> with_two = with_copies;
    with_two.push_back(user_target("spotify-copy-2"));
    struct Case {
        const char* name;
        const std::vector<ReferenceTarget>* targets;
        const char* id;
    };
    // Each copy already taken pushes the name one suffix further: with "spotify-copy" taken the
    // result is "-2", and with both taken it is "-3".
    const Case cases[] = {
        {"Spotify (copy)", &builtins, "spotify-copy"},
        {"Spotify (copy)", &with_copies, "spotify-copy-2"},
        {"Spotify (copy)", &with_two, "spotify-copy-3"},
        {"Spotify", &builtins, "spotify-2"},
        {"EBU R 128", &builtins, "ebu-r-128"},
        {"CD master", &builtins, "cd-master-2"},
        {"Mine", &builtins, "mine"},
    };
    for (const Case& c : cases) EXPECT_EQ(unique_target_id(c.name, *c.targets), c.id) << c.name;
}

// Each result is compared with an optional, so blank text must give an empty value, not a refusal.
TEST(TypedNumber, ReadsDecimalsTheSameInEveryLocale) {
    const float kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // "3.4028235e38" is the float maximum written in its shortest form, so it must read back as
    // exactly kMax. "1e-50" is below the smallest float and reads as zero.
    const Case numbers[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\u00a0\u3000", std::nullopt},
        {"-14", -14.0f},
        {"+1", 1.0f},
        {"  -0.3 ", -0.3f},
        {"\u2003-23.5\u00a0", -23.5f},
        {"-14.3", -14.3f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e2", 100.0f},
        {"-1E-1", -0.1f},
        {"3.4028235e38", kMax},
        {"1e-50", 0.0f},
    };
    for (const Case& c : numbers) {
        const auto read = read_target_number(c.text);
        // ASSERT ends the whole test at the first refused case, because value() below needs a
        // success.
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read.value(), c.value) << c.text;
    }
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign of the zero from underflow is checked
    // on its own line.
    EXPECT_TRUE(std::signbit(*read_target_number("-1e-50").value()));

    // "3.4028236e38" lies past the maximum and is refused, while the shortest form above is kept.
    // The Unicode minus and the Arabic-Indic digits show that only ASCII forms are read.
    const char* refused[] = {"1,5", "0x10",      "0x1p3", "nan",   "NaN",          "nan(123)",
                             "inf", "-Infinity", "1e39",  "-1e39", "3.4028236e38", "1e400",
                             "+-1", "++1",       "+",     "-",     "1e",           "1.5.2",
                             "1 2", "abc",       "−14",   "١٤"};
    for (const char* text : refused) EXPECT_FALSE(read_target_number(text)) << text;
}

TEST(TargetForm, DraftsStartFromTheirTargets) {
    const TargetDraft fresh = new_target_draft();
    EXPECT_EQ(fresh.id, "");
    EXPECT_EQ(fresh.name, "");
    EXPECT_EQ(fresh.lufs, "-14");
    EXPECT_EQ(fresh.true_peak, "-1");
    EXPECT_EQ(fresh.mode, LoudnessModeKind::Ceiling);
    EXPECT_FLOAT_EQ(fresh.tolerance_lu, 1.0f);

    struct Case {
        const char* id;
        const char* lufs;
        const char* true_peak;
        LoudnessModeKind mode;
        float tolerance;
    };
    // These values come from the built-in list. cd-master has no LUFS, so its field is empty.
    // Ceiling targets show the 1 LU default, while centred ones keep their own tolerance.
    const Case cases[] = {
        {"spotify", "-14", "-1", LoudnessModeKind::Ceiling, 1.0f},
        {"cd-master", "", "-0.3", LoudnessModeKind::Ceiling, 1.0f},
        {"ebu-r128", "-23", "-1", LoudnessModeKind::Center, 0.5f},
        {"club-dj", "-7", "-0.5", LoudnessModeKind::Center, 1.0f},
    };
    // Each built-in id is looked up rather than assumed. ASSERT_NE ends the test when one is
    // missing, before *t is read.
    const std::vector<ReferenceTarget> targets = builtin_targets();
    for (const Case& c : cases) {
        const auto t = std::find_if(targets.begin(), targets.end(),
                                    [&](const ReferenceTarget& r) { return r.id == c.id; });
        ASSERT_NE(t, targets.end()) << c.id;
        const TargetDraft d = target_draft_from(*t);
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.name, t->name);
        EXPECT_EQ(d.notes, t->notes);
        EXPECT_EQ(d.lufs, c.lufs) << c.id;
        EXPECT_EQ(d.true_peak, c.true_peak) << c.id;
        EXPECT_EQ(d.mode, c.mode) << c.id;
        EXPECT_FLOAT_EQ(d.tolerance_lu, c.tolerance) << c.id;
        EXPECT_EQ(d.message, "");
    }
}

// The numbers are checked before the name; the first failing check wins.
TEST(TargetForm, MessagesComeInTheirOrder) {
    struct Case {
        const char* name;
        const char* lufs;
        const char* true_peak;
        const char* message;  // null when the draft saves
    };
    // The blank names in the first two cases show that the numbers check wins. A name made only of
    // white space, including an ideographic space, counts as empty.
    const Case cases[] = {
        {"", "abc", "-1", kNumbersMessage},       {"   ", "-14", "nan", kNumbersMessage},
        {"Loud", "inf", "-1", kNumbersMessage},   {"Loud", "1e39", "-1", kNumbersMessage},
        {"Loud", "-14", "-1,5", kNumbersMessage}, {"", "-14", "-1", kEmptyNameMessage},
        {" \t\u3000", "", "", kEmptyNameMessage}, {"Loud", "", "", nullptr},
        {"Loud", "+1", " -1 ", nullptr},
    };
    for (const Case& c : cases) {
        TargetDraft d = new_target_draft();
        d.name = c.name;
        d.lufs = c.lufs;
        d.true_peak = c.true_peak;
        // builtin_targets() returns a temporary vector that lives until the end of this statement,
        // which is long enough for the span that target_form_build takes.
        const auto built = target_form_build(d, builtin_targets());
        if (c.message) {
            ASSERT_FALSE(built) << c.name << " " << c.lufs;
            EXPECT_EQ(built.error(), c.message);
        } else {
            EXPECT_TRUE(built) << c.name << " " << c.lufs;
        }
    }
}

TEST(TargetForm, BuildsAUserTargetFromTheDraft) {
    const std::vector<ReferenceTarget> targets = builtin_targets();
    TargetDraft d = new_target_draft();
    d.name = "  Broadcast Mix ";
    d.lufs = "-23";
    d.true_peak = "";
    d.notes = " for the news\n";
    d.mode = LoudnessModeKind::Center;
    d.tolerance_lu = 0.5f;
    const auto built = target_form_build(d, targets);
    ASSERT_TRUE(built);
    // Fields left unset must match a default ReferenceTarget. The empty true peak gives no value,
    // and the id is the slug of the trimmed name.
    ReferenceTarget want;
    want.id = "broadcast-mix";
    want.name = "Broadcast Mix";
    want.lufs = -23.0f;
    want.mode = LoudnessMode::center(0.5f);
    want.notes = "for the news";
    want.source = "user";
    EXPECT_EQ(built.value(), want);

    // Editing keeps the id whatever the name; a ceiling carries no tolerance.
    d.id = "mine";
    d.mode = LoudnessModeKind::Ceiling;
    const auto edited = target_form_build(d, targets);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited.value().id, "mine");
    EXPECT_EQ(edited.value().mode, LoudnessMode::ceiling());
}

// A tolerance the drag could not show (typed "nan", or out of range) never
// reaches a target: it is kept in 0.1 .. 6.0, 1 LU in place of NaN.
TEST(TargetForm, ToleranceStaysInsideItsRange) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Infinities clamp to the ends of the range, while NaN takes the 1 LU default instead of
    // either end.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.0f, 0.1f},  {9.0f, 6.0f},
                                             {kInf, 6.0f}, {-kInf, 0.1f}, {kNaN, 1.0f}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(form_tolerance(in), out) << in;
        TargetDraft d = new_target_draft();
        d.name = "Centred";
        d.mode = LoudnessModeKind::Center;
        d.tolerance_lu = in;
        // An empty target list leaves every slug free, and the draft's default numbers let the
        // build succeed, so value() can be read.
        EXPECT_EQ(target_form_build(d, {}).value().mode.tolerance_lu, out) << in;
    }
}

}  // namespace
}  // namespace ostrel
