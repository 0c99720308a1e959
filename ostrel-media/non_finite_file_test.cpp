// Samples that are not numbers in a float WAV: the analysis and the playback
// decoding read them as 0 and count them, so every figure equals that of the
// same file with zeros in their place.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"
#include "tests/support/float_wav.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t kRate = 48000;
// 3 s at 48000 Hz is 144000 frames, or 288000 interleaved samples, so index kFrames is the left
// sample of frame 72000, mid-file.
constexpr std::size_t kFrames = kRate * 3;

// A 997 Hz sine of amplitude 0.1, the same in both channels, which the test expects to measure
// near -20 integrated.
std::vector<float> tone() {
    std::vector<float> s(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i)
        s[2 * i] = s[2 * i + 1] =
            0.1f * static_cast<float>(std::sin(2 * 3.141592653589793 * 997.0 * i / kRate));
    return s;
}

// On failure this records a non-fatal expectation and returns a default FileAnalysis, so the
// comparisons still run and report.
FileAnalysis analyze(const std::filesystem::path& p) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto r = analyze_file(p, progress, cancel);
    EXPECT_TRUE(r) << media_error_display(r.error());
    return r ? std::move(r).value() : FileAnalysis{};
}

// The decode rate equals the file's rate, so no resampling happens and frames compare one to one.
std::vector<StereoFrame> decode(const std::filesystem::path& p) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto r = decode_for_playback(p, kRate, progress, cancel);
    EXPECT_TRUE(r) << media_error_display(r.error());
    return r ? std::move(r).value().frames : std::vector<StereoFrame>{};
}

// Compares bit patterns: two identical NaNs match where == would say false, and +0 and -0 differ.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_figures(const FileAnalysis& got, const FileAnalysis& want) {
    EXPECT_EQ(got.integrated, want.integrated);
    EXPECT_EQ(got.loudness_range, want.loudness_range);
    EXPECT_TRUE(same(got.true_peak_left, want.true_peak_left));
    EXPECT_TRUE(same(got.true_peak_right, want.true_peak_right));
    EXPECT_TRUE(same(got.sample_peak, want.sample_peak));
    EXPECT_TRUE(same(got.rms, want.rms));
    EXPECT_TRUE(same(got.crest, want.crest));
    EXPECT_TRUE(same(got.plr, want.plr));
    ASSERT_EQ(got.points.size(), want.points.size());
    for (std::size_t k = 0; k < got.points.size(); ++k) {
        EXPECT_TRUE(same(got.points[k].loudness, want.points[k].loudness)) << k;
        EXPECT_TRUE(same(got.points[k].peak, want.points[k].peak)) << k;
        EXPECT_TRUE(same(got.points[k].rms, want.points[k].rms)) << k;
    }
}

struct Case {
    const char* name;
    float bad;
    // An even index is a left sample and an odd one a right sample: kFrames * 2 - 1 is the right
    // sample of the last frame.
    std::vector<std::size_t> at;  // interleaved sample indices
};

// clang-format off
const Case kCases[] = {
    {"nan_at_start", kNaN, {0}},
    {"nan_in_middle", kNaN, {kFrames, kFrames + 3}},
    {"nan_at_end", kNaN, {kFrames * 2 - 1}},
    {"plus_inf_at_start", kInf, {0, 1}},
    {"plus_inf_in_middle", kInf, {kFrames + 1}},
    {"plus_inf_at_end", kInf, {kFrames * 2 - 2}},
    {"minus_inf_at_start", -kInf, {1}},
    {"minus_inf_in_middle", -kInf, {kFrames}},
    {"minus_inf_at_end", -kInf, {kFrames * 2 - 2, kFrames * 2 - 1}},
};
// clang-format on

class NonFiniteFile : public ::testing::TestWithParam<Case> {};

// Both files hold the same tone and differ only at k.at. The counts must equal k.at.size(), which
// holds because each case lists distinct indices.
TEST_P(NonFiniteFile, ReadsAsTheSameFileWithZerosInTheirPlace) {
    const Case& k = GetParam();
    test::TempDir dir;
    std::vector<float> spoilt = tone(), zeros = tone();
    for (const std::size_t i : k.at) {
        spoilt[i] = k.bad;
        zeros[i] = 0.0f;
    }
    test::write_float_wav(dir.path() / "spoilt.wav", spoilt, 2, kRate);
    test::write_float_wav(dir.path() / "zeros.wav", zeros, 2, kRate);

    const FileAnalysis got = analyze(dir.path() / "spoilt.wav");
    const FileAnalysis want = analyze(dir.path() / "zeros.wav");
    expect_same_figures(got, want);
    // A non-finite sample reaching the peak detector would leave this maximum infinite or NaN.
    EXPECT_TRUE(std::isfinite(got.true_peak_max));
    EXPECT_NEAR(got.integrated, -20.0, 0.1);
    EXPECT_EQ(got.non_finite_samples, k.at.size());
    EXPECT_EQ(want.non_finite_samples, 0u);

    const auto played = decode(dir.path() / "spoilt.wav");
    const auto played_zeros = decode(dir.path() / "zeros.wav");
    // The memcmp below spans the whole of played, so the sizes must match first.
    ASSERT_EQ(played.size(), played_zeros.size());
    EXPECT_EQ(std::memcmp(played.data(), played_zeros.data(), played.size() * sizeof(StereoFrame)),
              0);
}

// Each case's name becomes the test's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, NonFiniteFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One sample takes the singular sentence and any larger count the plural one.
TEST(NonFiniteFile, TheCountReadsAsASentence) {
    EXPECT_EQ(non_finite_text(1), "1 sample was not a number and was read as silence");
    EXPECT_EQ(non_finite_text(48000), "48000 samples were not numbers and were read as silence");
}

}  // namespace
}  // namespace ostrel
