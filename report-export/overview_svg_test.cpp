#include "report-export/overview_svg.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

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

FileAnalysis loud_track() {
    FileAnalysis a;
    a.name = "Track.wav";
    a.path = "/a/b/Track.wav";
    a.codec = "PCM";
    // Clockwise from the top: loudness -12, a gap, -24 and +3 (drawn at 0).
    a.points = {{0, -12.0f, 0.3f, -20.0f},
                {1, -INFINITY, -1.0f, -20.0f},
                {2, -24.0f, -6.0f, -20.0f},
                {3, 3.0f, NAN, -20.0f}};
    a.title = "Rock & <Roll>";
    a.artist = "The Band";
    a.bitrate_kbps = 1536;
    a.duration = 187.5;
    a.integrated = -9.2;
    a.loudness_range = 6.3;
    a.true_peak_max = 0.3f;
    a.sample_peak = -0.1f;
    a.rms = -12.4f;
    a.crest = 12.3f;
    a.plr = 9.5f;
    a.sample_rate = 48000;
    a.channels = 2;
    return a;
}

TEST(OverviewSvg, LoudTrackWithEscapedTitleIsOverTarget) {
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Rock &amp; &lt;Roll&gt;</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="14">The Band</text>)"
        R"(<text x="40" y="114" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">PCM · 48.0 kHz · 2 ch · 3:08 · 1536 kbps</text>)"
        R"(<text x="40" y="148" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">INTEGRATED</text>)"
        R"(<text x="175" y="148" fill="#94E997" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-9.2 LUFS</text>)"
        R"(<text x="40" y="174" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">LOUDNESS RANGE</text>)"
        R"(<text x="175" y="174" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">6.3 LU</text>)"
        R"(<text x="40" y="200" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">TRUE PEAK</text>)"
        R"(<text x="175" y="200" fill="#EA696E" font-size="14" font-family="JetBrains Mono, Menlo, monospace">0.3 dBTP</text>)"
        R"(<text x="40" y="226" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">SAMPLE PEAK</text>)"
        R"(<text x="175" y="226" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-0.1 dBFS</text>)"
        R"(<text x="40" y="252" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">RMS</text>)"
        R"(<text x="175" y="252" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-12.4 dB</text>)"
        R"(<text x="40" y="278" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">CREST</text>)"
        R"(<text x="175" y="278" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">12.3 dB</text>)"
        R"(<text x="40" y="304" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">PLR</text>)"
        R"(<text x="175" y="304" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">9.5 dB</text>)"
        R"(<rect x="40" y="324" width="250" height="54" rx="8" fill="none" stroke="#EA696E"/>)"
        R"(<text x="56" y="340" fill="#EA696E" font-size="15" font-weight="700" letter-spacing="2">OVER TARGET</text>)"
        R"(<text x="56" y="360" fill="#9AA0AB" font-size="11">Spotify — +4.8 LU loud · +1.3 dB peaks</text>)" +
        kRings + kSpotifyRings +
        paths("M585.0 55.0 L826.8 300.0 L585.0 525.7 ", "M585.0 93.6 M585.0 467.8 L340.0 300.0 ") +
        ending("-9.2");
    EXPECT_EQ(build_overview_svg(loud_track(), spotify()), kExpected);
}

TEST(OverviewSvg, SilenceShowsDashesAndIsGoodToGo) {
    FileAnalysis a;
    a.name = "Silence.wav";
    a.codec = "PCM";
    a.points = {{0, -INFINITY, -120.0f, -120.0f}, {5, -INFINITY, -120.0f, -120.0f}};
    a.duration = 9.5;
    a.integrated = -INFINITY;
    a.loudness_range = 0;
    a.true_peak_max = a.sample_peak = a.rms = -120.0f;
    a.crest = 0;
    a.plr = NAN;
    a.sample_rate = 48000;
    a.channels = 2;
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Silence.wav</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">PCM · 48.0 kHz · 2 ch · 0:10</text>)"
        R"(<text x="40" y="124" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">INTEGRATED</text>)"
        R"(<text x="175" y="124" fill="#94E997" font-size="14" font-family="JetBrains Mono, Menlo, monospace">— LUFS</text>)"
        R"(<text x="40" y="150" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">LOUDNESS RANGE</text>)"
        R"(<text x="175" y="150" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">0.0 LU</text>)"
        R"(<text x="40" y="176" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">TRUE PEAK</text>)"
        R"(<text x="175" y="176" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-120.0 dBTP</text>)"
        R"(<text x="40" y="202" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">SAMPLE PEAK</text>)"
        R"(<text x="175" y="202" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-120.0 dBFS</text>)"
        R"(<text x="40" y="228" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">RMS</text>)"
        R"(<text x="175" y="228" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-120.0 dB</text>)"
        R"(<text x="40" y="254" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">CREST</text>)"
        R"(<text x="175" y="254" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">0.0 dB</text>)"
        R"(<text x="40" y="280" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">PLR</text>)"
        R"(<text x="175" y="280" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">— dB</text>)"
        R"(<rect x="40" y="300" width="250" height="54" rx="8" fill="none" stroke="#94E997"/>)"
        R"(<text x="56" y="316" fill="#94E997" font-size="15" font-weight="700" letter-spacing="2">GOOD TO GO</text>)"
        R"(<text x="56" y="336" fill="#9AA0AB" font-size="11">Spotify — within the target limits</text>)" +
        kRings + kSpotifyRings + paths("M585.0 248.0 L585.0 352.0 ", "") + ending("—");
    EXPECT_EQ(build_overview_svg(a, spotify()), kExpected);
}

// Only the true peak is judged (the loud integrated value is not), only the
// dashed true-peak ring is drawn, and a peak 0.1 over the ceiling in 32-bit
// floats is neither red nor a deviation.
TEST(OverviewSvg, TruePeakOnlyTargetJudgesOnlyThePeak) {
    FileAnalysis a;
    a.name = "Master.flac";
    a.codec = "FLAC";
    a.title = "Master";
    a.bitrate_kbps = 905;
    a.duration = 59.4;
    a.integrated = -10.0;
    a.loudness_range = 4.0;
    a.true_peak_max = -0.2f;
    a.sample_peak = -0.5f;
    a.rms = -13.0f;
    a.crest = 12.5f;
    a.plr = 9.8f;
    a.sample_rate = 44100;
    a.channels = 1;
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Master</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">FLAC · 44.1 kHz · 1 ch · 0:59 · 905 kbps</text>)"
        R"(<text x="40" y="124" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">INTEGRATED</text>)"
        R"(<text x="175" y="124" fill="#94E997" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-10.0 LUFS</text>)"
        R"(<text x="40" y="150" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">LOUDNESS RANGE</text>)"
        R"(<text x="175" y="150" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">4.0 LU</text>)"
        R"(<text x="40" y="176" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">TRUE PEAK</text>)"
        R"(<text x="175" y="176" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-0.2 dBTP</text>)"
        R"(<text x="40" y="202" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">SAMPLE PEAK</text>)"
        R"(<text x="175" y="202" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-0.5 dBFS</text>)"
        R"(<text x="40" y="228" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">RMS</text>)"
        R"(<text x="175" y="228" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-13.0 dB</text>)"
        R"(<text x="40" y="254" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">CREST</text>)"
        R"(<text x="175" y="254" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">12.5 dB</text>)"
        R"(<text x="40" y="280" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">PLR</text>)"
        R"(<text x="175" y="280" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">9.8 dB</text>)"
        R"(<rect x="40" y="300" width="250" height="54" rx="8" fill="none" stroke="#94E997"/>)"
        R"(<text x="56" y="316" fill="#94E997" font-size="15" font-weight="700" letter-spacing="2">GOOD TO GO</text>)"
        R"(<text x="56" y="336" fill="#9AA0AB" font-size="11">CD master — within the target limits</text>)" +
        kRings +
        R"(<circle cx="585" cy="300" r="244.0" fill="none" stroke="#EA696E" stroke-width="1" stroke-dasharray="2 3"/>)" +
        paths("", "") + ending("-10.0");
    EXPECT_EQ(build_overview_svg(a, graphite("CD master", std::nullopt, -0.3f)), kExpected);
}

// Control characters from a tag would make the renderer refuse the whole
// document; with no target found there is no verdict and no target ring.
TEST(OverviewSvg, ControlCharactersInTheTitleAreReplacedWithoutATarget) {
    FileAnalysis a;
    a.name = "x.mp3";
    a.codec = "MP3";
    a.points = {{0, -14.0f, -1.5f, -18.0f}};
    a.title = "Intro\x01\x1B[0m\tEnd";
    a.bitrate_kbps = 320;
    a.duration = 204.5;
    a.integrated = -14.0;
    a.loudness_range = 5.5;
    a.true_peak_max = -1.5f;
    a.sample_peak = -1.6f;
    a.rms = -17.0f;
    a.crest = 15.4f;
    a.plr = 12.5f;
    a.sample_rate = 44100;
    a.channels = 2;
    const std::string kExpected =
        kHead +
        R"(<text x="40" y="64" fill="#E9EBEE" font-size="22" font-weight="700">Intro��[0m&#9;End</text>)"
        R"(<text x="40" y="90" fill="#9AA0AB" font-size="12" font-family="JetBrains Mono, Menlo, monospace">MP3 · 44.1 kHz · 2 ch · 3:25 · 320 kbps</text>)"
        R"(<text x="40" y="124" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">INTEGRATED</text>)"
        R"(<text x="175" y="124" fill="#94E997" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-14.0 LUFS</text>)"
        R"(<text x="40" y="150" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">LOUDNESS RANGE</text>)"
        R"(<text x="175" y="150" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">5.5 LU</text>)"
        R"(<text x="40" y="176" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">TRUE PEAK</text>)"
        R"(<text x="175" y="176" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-1.5 dBTP</text>)"
        R"(<text x="40" y="202" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">SAMPLE PEAK</text>)"
        R"(<text x="175" y="202" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-1.6 dBFS</text>)"
        R"(<text x="40" y="228" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">RMS</text>)"
        R"(<text x="175" y="228" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">-17.0 dB</text>)"
        R"(<text x="40" y="254" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">CREST</text>)"
        R"(<text x="175" y="254" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">15.4 dB</text>)"
        R"(<text x="40" y="280" fill="#9AA0AB" font-size="10" font-family="JetBrains Mono, Menlo, monospace" letter-spacing="1.5">PLR</text>)"
        R"(<text x="175" y="280" fill="#E9EBEE" font-size="14" font-family="JetBrains Mono, Menlo, monospace">12.5 dB</text>)" +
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

}  // namespace
}  // namespace ostrel
