// Samples that are not numbers on the live road: read as 0 before the
// meter and the sample ring, counted, and told to the user; the meter then
// reads the clean signal again by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ostrel-plugin/editor/non_finite_notice.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

constexpr std::uint32_t kBlock = 480;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A −18 dBFS 997 Hz tone at 48 kHz.
float tone(std::size_t i) {
    return 0.12589f * static_cast<float>(std::sin(2 * 3.141592653589793 * 997.0 * i / 48000.0));
}

bool same_bits(const MeterSnapshot& a, const MeterSnapshot& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every block's newest snapshot and every frame of the ring.
struct Reading {
    std::vector<MeterSnapshot> snapshots;
    std::vector<StereoFrame> frames;
};

// Feeds `signal` (per channel, equal lengths) block by block.
Reading feed(test::Rig& rig, const std::vector<std::vector<float>>& signal) {
    Reading r;
    const std::size_t n = signal[0].size();
    for (std::size_t at = 0; at < n; at += kBlock) {
        rig.shape(signal.size(), false, kBlock);
        for (std::size_t c = 0; c < signal.size(); ++c)
            for (std::size_t i = 0; i < kBlock; ++i) rig.main[c][i] = signal[c][at + i];
        rig.run();
        r.snapshots.push_back(rig.editor.snapshot_reader.read());
        const auto frames = rig.drain_ring();
        r.frames.insert(r.frames.end(), frames.begin(), frames.end());
    }
    return r;
}

enum class Where { Start, Middle, End, Burst };

struct Case {
    const char* name;
    float bad;
    Where where;
    std::size_t channels;
};

// clang-format off
const Case kCases[] = {
    {"nan_at_start", kNaN, Where::Start, 2},   {"nan_in_middle", kNaN, Where::Middle, 2},
    {"nan_at_end", kNaN, Where::End, 2},       {"plus_inf_at_start", kInf, Where::Start, 2},
    {"plus_inf_in_middle", kInf, Where::Middle, 2}, {"plus_inf_at_end", kInf, Where::End, 2},
    {"minus_inf_at_start", -kInf, Where::Start, 2}, {"minus_inf_in_middle", -kInf, Where::Middle, 2},
    {"minus_inf_at_end", -kInf, Where::End, 2}, {"nan_burst_of_a_second", kNaN, Where::Burst, 2},
    {"mono_inf_in_middle", kInf, Where::Middle, 1},
};
// clang-format on

constexpr std::size_t kFrames = 48000 * 2;

// The samples the case spoils: (channel, index).
std::vector<std::pair<std::size_t, std::size_t>> spoiled(const Case& k) {
    switch (k.where) {
        case Where::Start:
            return {{0, 0}};
        case Where::Middle:
            return {{0, kFrames / 2}, {k.channels - 1, kFrames / 2 + 7}};
        case Where::End:
            return {{k.channels - 1, kFrames - 1}};
        case Where::Burst: {
            std::vector<std::pair<std::size_t, std::size_t>> out;
            for (std::size_t i = 12000; i < 60000; ++i)
                for (std::size_t c = 0; c < k.channels; ++c) out.emplace_back(c, i);
            return out;
        }
    }
    return {};
}

class NonFiniteLive : public ::testing::TestWithParam<Case> {};

TEST_P(NonFiniteLive, ReadsAsTheSameSignalWithZerosInTheirPlace) {
    const Case& k = GetParam();
    test::TempHome home;
    std::vector<std::vector<float>> bad(k.channels, std::vector<float>(kFrames));
    for (auto& ch : bad)
        for (std::size_t i = 0; i < kFrames; ++i) ch[i] = tone(i);
    auto zeros = bad;
    const auto where = spoiled(k);
    for (const auto& [c, i] : where) {
        bad[c][i] = k.bad;
        zeros[c][i] = 0.0f;
    }
    test::Rig spoilt, clean;
    const Reading got = feed(spoilt, bad);
    const Reading want = feed(clean, zeros);

    ASSERT_EQ(got.snapshots.size(), want.snapshots.size());
    for (std::size_t b = 0; b < got.snapshots.size(); ++b)
        ASSERT_TRUE(same_bits(got.snapshots[b], want.snapshots[b])) << "block " << b;
    ASSERT_EQ(got.frames.size(), want.frames.size());
    for (std::size_t i = 0; i < got.frames.size(); ++i)
        ASSERT_EQ(std::memcmp(&got.frames[i], &want.frames[i], sizeof(StereoFrame)), 0)
            << "frame " << i;
    EXPECT_EQ(spoilt.p.non_finite_samples->load(), where.size());
    EXPECT_EQ(clean.p.non_finite_samples->load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, NonFiniteLive, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One NaN a second, a burst of +∞ and then −∞: once the windows have passed
// over them (3 s short-term), every reading is the clean tone's again. No
// reset. The maximum keeps the overshoot of the jumps to and from silence,
// as zeros would give it, but never becomes infinite.
TEST(NonFiniteLive, TheMeterReadsTheCleanToneAgainWithinItsWindows) {
    test::TempHome home;
    constexpr std::size_t kSpoilt = 48000 * 4, kAfter = 48000 * 4;
    std::vector<std::vector<float>> signal(2, std::vector<float>(kSpoilt + kAfter));
    for (auto& ch : signal)
        for (std::size_t i = 0; i < signal[0].size(); ++i) ch[i] = tone(i);
    for (std::size_t i = 1000; i < kSpoilt; i += 48000) signal[0][i] = kNaN;
    for (std::size_t i = 100000; i < 120000; ++i) signal[1][i] = kInf;
    for (std::size_t i = 120000; i < 140000; ++i) signal[0][i] = -kInf;
    test::Rig rig, reference;
    const Reading got = feed(rig, signal);
    for (auto& ch : signal)
        for (std::size_t i = 0; i < signal[0].size(); ++i) ch[i] = tone(i);
    const Reading want = feed(reference, signal);

    const MeterSnapshot& s = got.snapshots.back();
    const MeterSnapshot& t = want.snapshots.back();
    EXPECT_NEAR(s.momentary, t.momentary, 0.01);
    EXPECT_NEAR(s.short_term, t.short_term, 0.01);
    EXPECT_NEAR(s.rms_left, t.rms_left, 0.01);
    EXPECT_NEAR(s.rms_right, t.rms_right, 0.01);
    EXPECT_NEAR(s.crest, t.crest, 0.01);
    EXPECT_NEAR(s.true_peak_left, t.true_peak_left, 0.01);
    EXPECT_GE(s.true_peak_max, t.true_peak_max);
    EXPECT_LT(s.true_peak_max, t.true_peak_max + 3.0f);
    EXPECT_NEAR(s.correlation, t.correlation, 0.01);
    // The gaps of silence stay in the integrated value, as zeros would.
    EXPECT_TRUE(std::isfinite(s.integrated));
    EXPECT_TRUE(std::isfinite(s.plr));
}

// The editor's side: the notice on the message line while such samples
// come, and a log line at most once a second with the count since the last.
TEST(NonFiniteNotice, TellsWhileItHappensAndLogsAtMostOnceASecond) {
    test::TempHome home;
    test::LogCapture log("ostrel_plugin");
    test::Rig rig;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0{};
    auto block = [&](std::size_t bad) {
        rig.shape(2, false, kBlock);
        for (std::size_t i = 0; i < bad; ++i) rig.main[0][i] = kNaN;
        rig.run();
    };

    EXPECT_FALSE(non_finite_notice_update(rig.editor, t0)) << "nothing came";
    EXPECT_FALSE(rig.editor.toast);

    block(3);
    EXPECT_TRUE(non_finite_notice_update(rig.editor, t0));
    ASSERT_TRUE(rig.editor.toast);
    EXPECT_EQ(rig.editor.toast->text, kNonFiniteNoticeText);
    block(2);
    EXPECT_TRUE(non_finite_notice_update(rig.editor, t0 + std::chrono::milliseconds(500)));
    block(4);
    EXPECT_TRUE(non_finite_notice_update(rig.editor, t0 + std::chrono::milliseconds(900)));
    EXPECT_EQ(log.text(),
              "warning ostrel_plugin: live input: 3 samples were not numbers and were read as "
              "silence\n");
    // It stopped; the rest is logged once the second is over, and the
    // notice is not renewed.
    EXPECT_FALSE(non_finite_notice_update(rig.editor, t0 + std::chrono::milliseconds(1000)));
    EXPECT_FALSE(non_finite_notice_update(rig.editor, t0 + std::chrono::milliseconds(2500)));
    EXPECT_EQ(log.text(),
              "warning ostrel_plugin: live input: 3 samples were not numbers and were read as "
              "silence\n"
              "warning ostrel_plugin: live input: 6 samples were not numbers and were read as "
              "silence\n");

    // Another message keeps the line.
    rig.editor.toast = Toast{"analysis failed: x", 6.0f};
    block(1);
    non_finite_notice_update(rig.editor, t0 + std::chrono::seconds(5));
    EXPECT_EQ(rig.editor.toast->text, "analysis failed: x");
    EXPECT_NE(log.text().find("live input: 1 sample was not a number and was read as silence\n"),
              std::string::npos);
}

}  // namespace
}  // namespace ostrel
