// The loudness test signals through the whole file road: 48 kHz WAV and FLAC
// files decoded, analysed and checked against the expected values, against
// libebur128 and against the live meter on the same decoded samples.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "ostrel-dsp/meter.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"
#include "ostrel-media/test_fixtures.hpp"

namespace ostrel {
namespace {

constexpr const char* kFormats[] = {"wav", "flac"};

FileAnalysis analyze(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto r = analyze_file(path, progress, cancel);
    EXPECT_TRUE(r) << path << ": " << (r ? "" : media_error_display(r.error()));
    return r ? std::move(r).value() : FileAnalysis{};
}

struct Ebur128Free {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

std::vector<StereoFrame> decoded_frames(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto decoded = decode_for_playback(path, 48000, progress, cancel);
    EXPECT_TRUE(decoded) << path;
    return decoded ? std::move(decoded).value().frames : std::vector<StereoFrame>{};
}

// libebur128's integrated loudness and true peak (dBTP) of the decoded samples.
std::pair<double, double> reference_of(const std::string& path) {
    const std::vector<StereoFrame> frames = decoded_frames(path);
    if (frames.empty()) return {0, 0};
    std::unique_ptr<ebur128_state, Ebur128Free> st(
        ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    ebur128_add_frames_float(st.get(), frames.front().data(), frames.size());
    double integrated = 0, peak_l = 0, peak_r = 0;
    ebur128_loudness_global(st.get(), &integrated);
    ebur128_true_peak(st.get(), 0, &peak_l);
    ebur128_true_peak(st.get(), 1, &peak_r);
    return {integrated, 20 * std::log10(std::max(peak_l, peak_r))};
}

std::string signal(const std::string& name, const char* format) {
    return test::fixture("conformance", name + "." + format);
}

TEST(FileConformance, Tech3341IntegratedLoudness) {
    const std::pair<const char*, double> cases[] = {
        {"tech3341_1", -23}, {"tech3341_2", -33}, {"tech3341_3", -23},
        {"tech3341_4", -23}, {"tech3341_5", -23},
    };
    for (const char* format : kFormats)
        for (auto [name, expected] : cases) {
            const std::string path = signal(name, format);
            const FileAnalysis fa = analyze(path);
            EXPECT_NEAR(fa.integrated, expected, 0.1) << path;
            EXPECT_NEAR(fa.integrated, reference_of(path).first, 0.02) << path;
            EXPECT_EQ(fa.sample_rate, 48000u);
        }
}

TEST(FileConformance, Tech3342LoudnessRange) {
    const std::pair<const char*, double> cases[] = {
        {"tech3342_1", 10}, {"tech3342_2", 5}, {"tech3342_3", 20}, {"tech3342_4", 15}};
    for (const char* format : kFormats)
        for (auto [name, expected] : cases) {
            const std::string path = signal(name, format);
            EXPECT_NEAR(analyze(path).loudness_range, expected, 1) << path;
        }
}

// +0.2 / -0.4 dB around the expected dBTP, and close to libebur128's reading.
TEST(FileConformance, Tech3341TruePeak) {
    const std::pair<const char*, double> cases[] = {{"tech3341_15", -6},
                                                    {"tech3341_16", -6},
                                                    {"tech3341_17", -6},
                                                    {"tech3341_18", -6},
                                                    {"tech3341_19", 3}};
    for (const char* format : kFormats)
        for (auto [name, expected] : cases) {
            const std::string path = signal(name, format);
            const FileAnalysis fa = analyze(path);
            EXPECT_LE(fa.true_peak_max, expected + 0.2) << path;
            EXPECT_GE(fa.true_peak_max, expected - 0.4) << path;
            EXPECT_NEAR(fa.true_peak_max, reference_of(path).second, 0.2) << path;
        }
}

// The live meter, as the plug-in builds it, after the decoded samples.
LoudnessState live_reading(const std::string& path) {
    const std::vector<StereoFrame> frames = decoded_frames(path);
    MeterEngine meter = meter_new(true, 0, 48000);
    std::vector<float> left, right;
    for (const StereoFrame& f : frames) {
        left.push_back(f[0]);
        right.push_back(f[1]);
    }
    meter_process_block(meter, left, right);
    return meter.loudness;
}

// A block cut short by the end of the file is no gating block and gives no
// short-term value (EBU Tech 3341 discards an incomplete block): the file
// reads as the live meter and libebur128 read it, however loud the tail.
TEST(FileConformance, FilesEndingMidBlockReadAsTheLiveMeter) {
    struct Case {
        const char* name;
        std::optional<double> integrated;  // expected, LUFS, where the signal gives one
    };
    const Case cases[] = {
        {"click_end", -40},                  // 10 ms at 0 dBFS after 3 s at -40
        {"burst_end", -22.6},                // 70 ms at -3 dBFS after 10 s at -30 and 10 s at -20
        {"tech3341_16_tail", std::nullopt},  // four frames past the last full block
    };
    for (const char* format : kFormats)
        for (const Case& c : cases) {
            const std::string path = signal(c.name, format);
            const FileAnalysis fa = analyze(path);
            const LoudnessState live = live_reading(path);
            if (c.integrated) {
                EXPECT_NEAR(fa.integrated, *c.integrated, 0.1) << path;
            }
            EXPECT_NEAR(fa.integrated, live.integrated, 0.01) << path;
            EXPECT_NEAR(fa.loudness_range, live.loudness_range, 0.01) << path;
            EXPECT_NEAR(fa.integrated, reference_of(path).first, 0.02) << path;
        }
}

}  // namespace
}  // namespace ostrel
