#include "report-export/overview_svg.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "report-export/overview_test_fixture.hpp"

namespace ostrel {
namespace {

// The graphite theme: bg0 #0C0D0F, text #E9EBEE, text_dim #9AA0AB, accent
// #94E997, accent2 #A9B9CA, danger #EA696E; grid over bg0 #1B1D20,
// plot_label_strong over bg0 #5A5D64.
CardStyle graphite(std::string target_name = {}, std::optional<float> lufs = {},
                   std::optional<float> true_peak = {}) {
    return {"#0C0D0F", "#1B1D20", "#E9EBEE",
            "#9AA0AB", "#94E997", "#A9B9CA",
            "#5A5D64", "#EA696E", std::move(target_name),
            lufs,      true_peak};
}

CardStyle spotify() { return graphite("Spotify", -14.0f, -1.0f); }

const std::string kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="860" height="600" viewBox="0 0 860 600" )"
    R"(font-family="Space Grotesk, Helvetica, Arial, sans-serif">)"
    R"(<rect width="860" height="600" fill="#0C0D0F"/>)";

const std::string kRings =
    R"(<circle cx="585" cy="300" r="52.0" fill="none" stroke="#1B1D20" stroke-width="1"/>)"
    R"(<circle cx="585" cy="300" r="90.6" fill="none" stroke="#1B1D20" stroke-width="1"/>)"
    R"(<circle cx="585" cy="300" r="129.2" fill="none" stroke="#1B1D20" stroke-width="1"/>)"
    R"(<circle cx="585" cy="300" r="167.8" fill="none" stroke="#1B1D20" stroke-width="1"/>)"
    R"(<circle cx="585" cy="300" r="206.4" fill="none" stroke="#1B1D20" stroke-width="1"/>)"
    R"(<circle cx="585" cy="300" r="245.0" fill="none" stroke="#1B1D20" stroke-width="1"/>)";

// The target rings of -14 LUFS and -1 dBTP.
const std::string kSpotifyRings =
    R"(<circle cx="585" cy="300" r="200.0" fill="none" stroke="#5A5D64" stroke-width="1.4" stroke-dasharray="4 3"/>)"
    R"(<circle cx="585" cy="300" r="241.8" fill="none" stroke="#EA696E" stroke-width="1" stroke-dasharray="2 3"/>)";

std::string paths(const std::string& peak, const std::string& loudness) {
    return R"(<path d=")" + peak +
           R"(" fill="none" stroke="#A9B9CA" stroke-width="1" stroke-opacity="0.55" stroke-linejoin="round"/>)"
           R"(<path d=")" +
           loudness +
           R"(" fill="none" stroke="#94E997" stroke-width="1.6" stroke-opacity="1" stroke-linejoin="round"/>)";
}

std::string ending(const std::string& integrated) {
    return R"(<text x="585" y="304" fill="#94E997" font-size="30" font-family="JetBrains Mono, Menlo, monospace" text-anchor="middle">)" +
           integrated +
           R"(</text>)"
           R"(<text x="585" y="324" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" text-anchor="middle" letter-spacing="2">LUFS INT</text>)"
           R"(<text x="844" y="586" fill="#9AA0AB" font-size="9" font-family="JetBrains Mono, Menlo, monospace" text-anchor="end">OSTREL · Kelvarin</text>)"
           R"(</svg>)";
}

// The seven tiles from the first caption's baseline `y` down, 26 apart:
// captions in text_dim, values in text but the integrated value in the
// accent and the true peak in `peak_fill`.
std::string tiles(int y, const std::array<std::string, 7>& values,
                  const std::string& peak_fill = "#E9EBEE") {
    static const char* const kCaptions[] = {
        "INTEGRATED", "LOUDNESS RANGE", "TRUE PEAK", "SAMPLE PEAK", "RMS", "CREST", "PLR"};
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i, y += 26) {
        const std::string at = std::to_string(y);
        const std::string fill = i == 0 ? "#94E997" : i == 2 ? peak_fill : "#E9EBEE";
        s +=
            R"(<text x="40" y=")" + at +
            R"(" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">)" +
            kCaptions[i] + R"(</text><text x="175" y=")" + at + R"(" fill=")" + fill +
            R"(" font-size="14" font-family="JetBrains Mono, Menlo, monospace">)" + values[i] +
            "</text>";
    }
    return s;
}

// The verdict's frame from `y` down with its word in `fill` and the target's
// line.
std::string verdict(int y, const std::string& fill, const std::string& word,
                    const std::string& line) {
    return R"(<rect x="40" y=")" + std::to_string(y) +
           R"(" width="250" height="54" rx="8" fill="none" stroke=")" + fill +
           R"("/><text x="56" y=")" + std::to_string(y + 16) + R"(" fill=")" + fill +
           R"(" font-size="15" font-weight="700" letter-spacing="2">)" + word +
           R"(</text><text x="56" y=")" + std::to_string(y + 36) +
           R"(" fill="#9AA0AB" font-size="11">)" + line + "</text>";
}

FileAnalysis loud_track() {
    FileAnalysis a = card_track("Track.wav", {"PCM", 48000, 2, 187.5, 1536},
                                {-9.2, 6.3, 0.3f, -0.1f, -12.4f, 12.3f, 9.5f});
    a.path = "/a/b/Track.wav";
    // Clockwise from the top: loudness -12, a gap, -24 and +3 (drawn at 0).
    a.points = {{0, -12.0f, 0.3f, -20.0f},
                {1, -INFINITY, -1.0f, -20.0f},
                {2, -24.0f, -6.0f, -20.0f},
                {3, 3.0f, NAN, -20.0f}};
    a.title = "Rock & <Roll>";
    a.artist = "The Band";
    return a;
}

TEST(OverviewSvg, LoudTrackWithEscapedTitleIsOverTarget) {
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Rock &amp; &lt;Roll&gt;</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="14">The Band</text>)"
        R"(<text x="40" y="114" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">PCM · 48.0 kHz · 2 ch · 3:08 · 1536 kbps</text>)" +
        tiles(148,
              {"-9.2 LUFS", "6.3 LU", "0.3 dBTP", "-0.1 dBFS", "-12.4 dB", "12.3 dB", "9.5 dB"},
              "#EA696E") +
        verdict(324, "#EA696E", "OVER TARGET", "Spotify — +4.8 LU loud · +1.3 dB peaks") + kRings +
        kSpotifyRings +
        paths("M585.0 55.0 L826.8 300.0 L585.0 525.7 ", "M585.0 93.6 M585.0 467.8 L340.0 300.0 ") +
        ending("-9.2");
    EXPECT_EQ(build_overview_svg(loud_track(), spotify()), kExpected);
}

// A 5.1 track's figures cover its first two channels: the card says so under
// the facts and judges nothing, not even the peak tile, though those two
// channels are over the target.
TEST(OverviewSvg, SurroundTrackSaysWhichChannelsAndIsNotJudged) {
    FileAnalysis a = loud_track();
    a.channels = 6;
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Rock &amp; &lt;Roll&gt;</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="14">The Band</text>)"
        R"(<text x="40" y="114" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">PCM · 48.0 kHz · 6 ch · 3:08 · 1536 kbps</text>)"
        R"(<text x="40" y="132" fill="#E9EBEE" font-size="12" font-family="JetBrains Mono, Menlo, monospace">channels 1–2 of 6 measured</text>)" +
        tiles(166,
              {"-9.2 LUFS", "6.3 LU", "0.3 dBTP", "-0.1 dBFS", "-12.4 dB", "12.3 dB", "9.5 dB"}) +
        verdict(342, "#9AA0AB", "NOT JUDGED", "Spotify — not judged on all channels") + kRings +
        kSpotifyRings +
        paths("M585.0 55.0 L826.8 300.0 L585.0 525.7 ", "M585.0 93.6 M585.0 467.8 L340.0 300.0 ") +
        ending("-9.2");
    EXPECT_EQ(build_overview_svg(a, spotify()), kExpected);
}

TEST(OverviewSvg, SilenceShowsDashesAndIsGoodToGo) {
    FileAnalysis a = card_track("Silence.wav", {"PCM", 48000, 2, 9.5},
                                {-INFINITY, 0, -120.0f, -120.0f, -120.0f, 0, NAN});
    a.points = {{0, -INFINITY, -120.0f, -120.0f}, {5, -INFINITY, -120.0f, -120.0f}};
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Silence.wav</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">PCM · 48.0 kHz · 2 ch · 0:10</text>)" +
        tiles(124,
              {"— LUFS", "0.0 LU", "-120.0 dBTP", "-120.0 dBFS", "-120.0 dB", "0.0 dB", "— dB"}) +
        verdict(300, "#94E997", "GOOD TO GO", "Spotify — within the target limits") + kRings +
        kSpotifyRings + paths("M585.0 248.0 L585.0 352.0 ", "") + ending("—");
    EXPECT_EQ(build_overview_svg(a, spotify()), kExpected);
}

// The card reads as the window does: a level that rounds to zero has no
// minus sign.
TEST(OverviewSvg, ReadingsThatRoundToZeroHaveNoSign) {
    const FileAnalysis a = card_track("Hot.wav", {"PCM", 48000, 2, 9.5},
                                      {-0.04, 0, -0.04f, -0.04f, -3.0f, 3.0f, -0.0f});
    const std::string svg = build_overview_svg(a, spotify());
    EXPECT_EQ(svg.find("-0.0"), std::string::npos) << svg;
    for (const char* tile : {">0.0 LUFS<", ">0.0 dBTP<", ">0.0 dBFS<", ">0.0 dB<"})
        EXPECT_NE(svg.find(tile), std::string::npos) << tile;
}

// Only the true peak is judged (the loud integrated value is not), only the
// dashed true-peak ring is drawn, and a peak 0.1 over the ceiling in 32-bit
// floats is neither red nor a deviation.
TEST(OverviewSvg, TruePeakOnlyTargetJudgesOnlyThePeak) {
    FileAnalysis a = card_track("Master.flac", {"FLAC", 44100, 1, 59.4, 905},
                                {-10.0, 4.0, -0.2f, -0.5f, -13.0f, 12.5f, 9.8f});
    a.title = "Master";
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Master</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">FLAC · 44.1 kHz · 1 ch · 0:59 · 905 kbps</text>)" +
        tiles(124,
              {"-10.0 LUFS", "4.0 LU", "-0.2 dBTP", "-0.5 dBFS", "-13.0 dB", "12.5 dB", "9.8 dB"}) +
        verdict(300, "#94E997", "GOOD TO GO", "CD master — within the target limits") + kRings +
        R"(<circle cx="585" cy="300" r="244.0" fill="none" stroke="#EA696E" stroke-width="1" stroke-dasharray="2 3"/>)" +
        paths("", "") + ending("-10.0");
    EXPECT_EQ(build_overview_svg(a, graphite("CD master", std::nullopt, -0.3f)), kExpected);
}

// Control characters from a tag would make the renderer refuse the whole
// document; with no target found there is no verdict and no target ring.
TEST(OverviewSvg, ControlCharactersInTheTitleAreReplacedWithoutATarget) {
    FileAnalysis a = card_track("x.mp3", {"MP3", 44100, 2, 204.5, 320},
                                {-14.0, 5.5, -1.5f, -1.6f, -17.0f, 15.4f, 12.5f});
    a.points = {{0, -14.0f, -1.5f, -18.0f}};
    a.title = "Intro\x01\x1B[0m\tEnd";
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Intro��[0m&#9;End</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">MP3 · 44.1 kHz · 2 ch · 3:25 · 320 kbps</text>)" +
        tiles(124, {"-14.0 LUFS", "5.5 LU", "-1.5 dBTP", "-1.6 dBFS", "-17.0 dB", "15.4 dB",
                    "12.5 dB"}) +
        kRings + paths("M585.0 59.8 ", "M585.0 100.0 ") + ending("-14.0");
    EXPECT_EQ(build_overview_svg(a, graphite()), kExpected);
}

// The TRUE PEAK tile turns red exactly when the verdict names the peaks.
TEST(OverviewSvg, PeakTileAndVerdictAgree) {
    const std::string kRed =
        R"(<text x="175" y="200" fill="#EA696E" font-size="14" font-family="JetBrains Mono, Menlo, monospace">)";
    struct Case {
        float true_peak;
        const char* deviation;  // null: none
    } const cases[] = {
        {-0.9f, nullptr},        {-1.0f, nullptr},          {-0.8f, "+0.2 dB peaks"},
        {0.3f, "+1.3 dB peaks"}, {INFINITY, "+— dB peaks"}, {NAN, nullptr},
    };
    for (const auto& c : cases) {
        FileAnalysis a = loud_track();
        a.integrated = -20.0;
        a.true_peak_max = c.true_peak;
        const std::string svg = build_overview_svg(a, spotify());
        const bool red = svg.find(kRed) != std::string::npos;
        EXPECT_EQ(red, c.deviation != nullptr) << c.true_peak;
        if (c.deviation) {
            EXPECT_NE(svg.find(std::string("Spotify — ") + c.deviation + "</text>"),
                      std::string::npos)
                << c.true_peak;
        } else {
            EXPECT_NE(svg.find("GOOD TO GO"), std::string::npos) << c.true_peak;
        }
    }
}

// The content of every text element, in document order.
std::vector<std::string> text_contents(const std::string& svg) {
    std::vector<std::string> out;
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        const std::size_t begin = svg.find('>', at) + 1;
        out.push_back(svg.substr(begin, svg.find("</text>", begin) - begin));
    }
    return out;
}

// A tag of any length reaches the renderer as one line's worth of glyphs:
// each text is cut with "…" at its own end (inside the isolate of a
// right-to-left text), the verdict's detail stays whole, and the document
// stays within the buffer it is built in.
TEST(OverviewSvg, HugeTextsAreCutWithAnEllipsis) {
    const std::string latin = repeated("Long & <Title> ", 100000);
    const std::string hebrew = repeated("מיקס ארוך ", 100000);
    FileAnalysis titled = loud_track();
    titled.title = latin;
    titled.artist = hebrew;
    FileAnalysis named = loud_track();
    named.title.reset();
    named.name = repeated("Track.", 100000) + "wav";
    for (const FileAnalysis& a : {titled, named}) {
        const std::string svg = build_overview_svg(a, graphite(latin, -14.0f, -1.0f));
        EXPECT_LT(svg.size(), 64u * 1024u);
        const std::vector<std::string> texts = text_contents(svg);
        ASSERT_GE(texts.size(), 3u);
        for (const std::string& t : texts) EXPECT_LE(t.size(), 400u) << t.substr(0, 400);
        const std::string& title = texts[0];
        EXPECT_TRUE(title.starts_with(a.title ? "Long &amp; &lt;Title&gt; Long" : "Track.Track."))
            << title;
        EXPECT_TRUE(title.ends_with("…")) << title;
        EXPECT_NE(svg.find("… — +4.8 LU loud · +1.3 dB peaks</text>"), std::string::npos) << svg;
    }
    const std::string artist = text_contents(build_overview_svg(titled, spotify()))[1];
    EXPECT_TRUE(artist.starts_with("\u2068מיקס ארוך")) << artist;
    EXPECT_TRUE(artist.ends_with("…\u2069")) << artist;
}

}  // namespace
}  // namespace ostrel
