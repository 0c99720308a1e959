// The loudness test signals through the whole file road: 48 kHz WAV and FLAC
// files decoded, analysed and checked against the expected values and
// against libebur128 on the same decoded samples.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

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

// libebur128's integrated loudness and true peak (dBTP) of the decoded samples.
std::pair<double, double> reference_of(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto decoded = decode_for_playback(path, 48000, progress, cancel);
    EXPECT_TRUE(decoded);
    if (!decoded) return {0, 0};
    const std::vector<StereoFrame>& frames = decoded.value().frames;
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

}  // namespace
}  // namespace ostrel
