/*
 * Exercises export_overview end to end in a temporary home. The theme and target picked under the
 * instance lock reach the SVG, and the PNG carries the doubled size in its header. A name that is
 * not UTF-8 is written under its real bytes, huge tags are cut, and a failed write leaves only a
 * toast.
 */
#include "ostrel-plugin/file-road/export_overview.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ostrel-media/path_text.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

FileAnalysis analysis_of(const fs::path& source) {
    FileAnalysis a;
    // The path and name texts are lossy, as an analysis would hold them; export must still use the
    // real path passed beside them.
    a.path = lossy_utf8(source.native());
    a.name = lossy_utf8(source.filename().native());
    a.codec = "PCM";
    a.points = {{0, -10.0f, -1.0f, -12.0f}, {1, -9.0f, -0.5f, -11.0f}};
    a.duration = 2;
    a.integrated = -9.2;
    a.loudness_range = 1;
    a.true_peak_max = 0.3f;
    a.sample_rate = 48000;
    a.channels = 2;
    return a;
}

struct ExportRig {
    test::TempHome home;
    test::Rig rig;

    // Takes the same lock that export_overview reads under.
    void select(std::string theme, TargetRef target) {
        std::lock_guard lock(rig.p.params->instance_mutex);
        rig.p.params->instance.theme = std::move(theme);
        rig.p.params->instance.target = std::move(target);
    }
    void run(std::string_view format, const fs::path& source) {
        export_overview(*rig.p.params, format, rig.editor, analysis_of(source), source);
    }
    // value() throws when no toast was set, so tests that depend on one assert it first.
    const Toast& toast() const { return rig.editor.toast.value(); }
};

TEST(ExportOverview, SvgIsWrittenBesideTheFileInTheThemeAgainstTheTarget) {
    ExportRig x;
    const fs::path source = x.home.root() / "music" / "Track.wav";
    fs::create_directories(source.parent_path());
    // The reference's kind is not compared: a user reference finds the
    // built-in target with its id.
    x.select("graphite", {TargetRefKind::User, "spotify"});
    x.run("svg", source);

    ASSERT_TRUE(x.rig.editor.toast);
    EXPECT_EQ(x.toast().text, "saved Track.ostrel.svg");
    EXPECT_EQ(x.toast().seconds_remaining, 5.0f);
    const std::string svg = test::read_text(source.parent_path() / "Track.ostrel.svg");
    EXPECT_TRUE(svg.starts_with("<svg "));
    EXPECT_NE(svg.find(R"(<rect width="860" height="600" fill="#0C0D0F"/>)"), std::string::npos);
    EXPECT_NE(svg.find(">Spotify — +4.8 LU loud · +1.3 dB peaks<"), std::string::npos);

    // An id with no target: the card is written again without its target lines and verdict.
    x.select("graphite", {TargetRefKind::BuiltIn, "no-such-target"});
    x.run("svg", source);
    const std::string without = test::read_text(source.parent_path() / "Track.ostrel.svg");
    EXPECT_EQ(without.find("TARGET"), std::string::npos);
    EXPECT_EQ(without.find("GOOD TO GO"), std::string::npos);
}

TEST(ExportOverview, PngIsTheCardAtTwiceItsSize) {
    ExportRig x;
    const fs::path source = x.home.root() / "Track.wav";
    x.run("png", source);
    EXPECT_EQ(x.toast().text, "saved Track.ostrel.png");
    const std::string png = test::read_text(x.home.root() / "Track.ostrel.png");
    // The PNG signature fills the first 8 bytes and the header's width and height sit at bytes 16
    // to 23, so 24 bytes are needed before reading them.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // IHDR: width and height, big-endian.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x06\xB8\0\0\x04\xB0", 8));
}

// The analysis' path text holds U+FFFD for the byte 0xFF; the card goes
// beside the real file and the message shows the lossy name.
TEST(ExportOverview, ANameThatIsNotUtf8IsExportedBesideTheRealFile) {
    ExportRig x;
    const fs::path source = x.home.root() / "T\xFF.wav";
    // Both formats run in turn, so the toast left is the PNG's.
    for (const char* format : {"svg", "png"}) x.run(format, source);
    EXPECT_EQ(x.toast().text, "saved T\uFFFD.ostrel.png");
    EXPECT_TRUE(fs::is_regular_file(x.home.root() / "T\xFF.ostrel.svg"));
    EXPECT_TRUE(fs::is_regular_file(x.home.root() / "T\xFF.ostrel.png"));
    EXPECT_FALSE(fs::exists(x.home.root() / "T\uFFFD.ostrel.svg"));
}

// A 100 000-character title, artist and target name reach the card cut to
// its lines, in either format, as fast as any other card.
TEST(ExportOverview, HugeTagsExportCut) {
    ExportRig x;
    const fs::path source = x.home.root() / "Track.wav";
    // A copy of the first target under a new id and a 100 000-character name, so selecting "mine"
    // as a user reference finds it.
    ReferenceTarget mine = x.rig.editor.targets.front();
    mine.id = "mine";
    mine.name = std::string(100000, 'N');
    mine.lufs = -14.0f;
    mine.true_peak_max_dbtp = -1.0f;
    x.rig.editor.targets.push_back(mine);
    x.select("graphite", {TargetRefKind::User, "mine"});
    FileAnalysis a = analysis_of(source);
    a.title = std::string(100000, 'T');
    a.artist = std::string(100000, 'A');
    for (const char* format : {"svg", "png"}) {
        export_overview(*x.rig.p.params, format, x.rig.editor, a, source);
        EXPECT_EQ(x.toast().text, std::string("saved Track.ostrel.") + format);
    }
    const std::string svg = test::read_text(x.home.root() / "Track.ostrel.svg");
    // Three 100 000-character fields still leave an SVG under 64 KiB, which shows the texts are
    // cut before they reach the card.
    EXPECT_LT(svg.size(), 64u * 1024u);
    for (const char* cut : {"TTTT…</text>", "AAAA…</text>", "NN… — "})
        EXPECT_NE(svg.find(cut), std::string::npos) << cut;
}

TEST(ExportOverview, AWriteFailureIsReportedAndLeavesNothing) {
    ExportRig x;
    // The folder "gone" is never created, so staging the card fails with the system's
    // missing-directory message and the folder must still not exist afterwards.
    const fs::path source = x.home.root() / "gone" / "Track.wav";
    x.run("svg", source);
    ASSERT_TRUE(x.rig.editor.toast);
    EXPECT_EQ(x.toast().text, "export failed: No such file or directory");
    EXPECT_EQ(x.toast().seconds_remaining, 6.0f);
    EXPECT_FALSE(fs::exists(source.parent_path()));
}

}  // namespace
}  // namespace ostrel
