// The embedded built-in targets: all 17, in order, texts byte for byte.
#include "ostrel-targets/builtin_targets.hpp"

#include <gtest/gtest.h>

#include "ostrel-core/json_tree.hpp"
#include "ostrel-core/test_golden.hpp"

namespace ostrel {
namespace {

// One row per built-in target. A tolerance means center mode with that tolerance, and none means
// ceiling. Lufs is absent only for the peak-only preset.
struct Expected {
    const char* id;
    const char* name;
    std::optional<float> lufs;
    std::optional<float> tolerance;  // none = ceiling
    float true_peak;
    const char* notes;
};

// U+2212 minus, U+2013 en dash, U+00B1 ±, U+2265 ≥, U+2026 …, U+2014 —.
#define MINUS "\xE2\x88\x92"
// The rows are in document order. Their texts use the MINUS macro and the escapes named above, so
// a document with an ASCII hyphen or other look-alike characters fails the comparison.
const Expected kExpected[] = {
    {"spotify",
     "Spotify",
     -14.0f,
     {},
     -1.0f,
     "Default normalization " MINUS "14 LUFS; loud mode " MINUS "11, quiet " MINUS
     "19. Spotify advises " MINUS "2 dBTP for masters louder than " MINUS "14 LUFS."},
    {"apple-music",
     "Apple Music",
     -16.0f,
     {},
     -1.0f,
     "Sound Check targets " MINUS "16 LUFS; Apple Digital Masters guidance asks for "
     "\xE2\x89\xA5"
     "1 dB true-peak headroom."},
    {"youtube",
     "YouTube",
     -14.0f,
     {},
     -1.0f,
     "Turn-down-only normalization around " MINUS "14 LUFS."},
    {"amazon-music",
     "Amazon Music",
     -14.0f,
     {},
     -2.0f,
     MINUS "14 LUFS normalization with a stricter " MINUS "2 dBTP ceiling recommendation."},
    {"tidal", "Tidal", -14.0f, {}, -1.0f, "Album normalization at " MINUS "14 LUFS."},
    {"deezer", "Deezer", -15.0f, {}, -1.0f, "Normalizes to " MINUS "15 LUFS."},
    {"sok-vol6-7",
     "Sound of Kelvarin vol 6\xE2\x80\x93"
     "7",
     -14.0f,
     {},
     -1.0f,
     "Kelvarin compilation master target for Sound of Kelvarin volumes 6\xE2\x80\x93"
     "7."},
    {"sok-vol8",
     "Sound of Kelvarin vol 8",
     -10.0f,
     {},
     -1.0f,
     "Kelvarin compilation master target for Sound of Kelvarin volume 8."},
    {"ebu-r128", "EBU R 128 (broadcast)", -23.0f, 0.5f, -1.0f,
     "Programme loudness " MINUS "23 LUFS \xC2\xB1"
     "0.5 LU (\xC2\xB1"
     "1.0 LU for live), max " MINUS "1 dBTP."},
    {"atsc-a85", "ATSC A/85 (US TV)", -24.0f, 2.0f, -2.0f,
     MINUS "24 LKFS \xC2\xB1"
           "2 dB anchor-based loudness, " MINUS "2 dBTP."},
    {"netflix", "Netflix", -27.0f, 2.0f, -2.0f,
     "Spec is " MINUS "27 LUFS \xC2\xB1"
     "2 LU DIALOGUE-gated (Dolby Dialogue Intelligence); "
     "Ostrel's program-gated BS.1770 integrated is an approximation \xE2\x80\x94 do not treat as "
     "compliance."},
    {"aes-td1008-music",
     "AES TD1008 streaming (music)",
     -16.0f,
     {},
     -1.0f,
     "AES streaming recommendation: " MINUS "16 LUFS for track-normalized music (" MINUS
     "18 for news/talk)."},
    {"apple-podcasts", "Apple Podcasts", -16.0f, 1.0f, -1.0f,
     MINUS "16 LUFS \xC2\xB1"
           "1 LU for stereo programs."},
    {"spotify-podcasts",
     "Spotify Podcasts",
     -14.0f,
     {},
     -1.0f,
     "Platform normalizes podcasts to " MINUS "14 LUFS."},
    {"club-dj", "Club / DJ master", -7.0f, 1.0f, -0.5f,
     "No formal spec; common practice " MINUS "6\xE2\x80\xA6" MINUS
     "8 LUFS for club-system playback."},
    {"cd-master",
     "CD master (peak guard)",
     {},
     {},
     -0.3f,
     "Red Book has no loudness spec; this is a true-peak-only guard."},
    {"raw-default",
     "Raw default (" MINUS "12 / " MINUS "1)",
     -12.0f,
     {},
     -1.0f,
     "The web processing-advisor fallback targets (loudTarget " MINUS "12 / tpTarget " MINUS "1)."},
};
#undef MINUS

// Checks the count first, then every field of each row. The members the table lacks must have
// fixed values: no loudness range, no short-term maximum, the same retrieved text, a non-empty
// source and the built-in flag set.
TEST(BuiltinTargets, AllSeventeenInOrderByteForByte) {
    auto targets = builtin_targets();
    // The assertion stops the test on a count mismatch, so indexing kExpected by the targets'
    // index stays in bounds.
    ASSERT_EQ(targets.size(), std::size(kExpected));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ReferenceTarget& t = targets[i];
        const Expected& e = kExpected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(t.id, e.id);
        EXPECT_EQ(t.name, e.name);
        // An exact float comparison. The expected values are written as the same float literals
        // the parser yields from the document's numbers.
        EXPECT_EQ(t.lufs, e.lufs);
        EXPECT_EQ(t.mode,
                  e.tolerance ? LoudnessMode::center(*e.tolerance) : LoudnessMode::ceiling());
        EXPECT_EQ(t.true_peak_max_dbtp, e.true_peak);
        EXPECT_EQ(t.notes, e.notes);
        EXPECT_FALSE(t.lra_range_lu);
        EXPECT_FALSE(t.short_term_max_lufs);
        EXPECT_EQ(t.retrieved, "2026-07");
        EXPECT_FALSE(t.source.empty());
        EXPECT_TRUE(t.builtin);
    }
    // In table order, indices 6, 7, 14 and 15 are sok-vol6-7, sok-vol8, club-dj and cd-master.
    EXPECT_EQ(targets[6].source, "Kelvarin house standard");
    EXPECT_EQ(targets[7].source, "Kelvarin house standard");
    EXPECT_EQ(targets[14].source, "common practice (no formal spec)");
    EXPECT_EQ(targets[15].source, "common mastering practice");
}

// The embedded text must equal the source file byte for byte. Each preset must also list its keys
// in one fixed order, which parsing into a struct would not reveal.
TEST(BuiltinTargets, EmbeddedDocumentIsTheSourceFileWithItsKeyOrder) {
    EXPECT_EQ(builtin_targets_json(), test::golden("ostrel-targets/builtin_targets.json"));
    auto doc = parse_json(builtin_targets_json());
    ASSERT_TRUE(doc);
    // Presets is taken as the root's second member, and only its key is checked.
    JsonRef presets = doc.value().root().first_child().next();
    ASSERT_EQ(presets.key(), "presets");
    for (JsonRef p = presets.first_child(); p; p = p.next()) {
        std::vector<std::string> keys;
        for (JsonRef m = p.first_child(); m; m = m.next()) keys.push_back(m.key());
        std::vector<std::string> want = {
            "id", "name", "lufs", "mode", "true_peak_max_dbtp", "notes", "source", "retrieved"};
        // A preset's first member is its id. The cd-master preset has no "lufs" key, so the third
        // expected key is removed for it.
        if (p.first_child().node().text == "cd-master") want.erase(want.begin() + 2);
        EXPECT_EQ(keys, want);
    }
}

}  // namespace
}  // namespace ostrel
