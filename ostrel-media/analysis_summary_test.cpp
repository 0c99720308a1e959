// The pure half of the file analysis: block series, gating blocks and the
// curve, fed with synthetic frames and series instead of files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ostrel-media/analysis_summary.hpp"
#include "ostrel-media/channel_pipeline.hpp"

namespace ostrel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Energy whose loudness is `lufs`.
double energy_of(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10.0); }

TEST(ShortTermSeries, AveragesUpToThirtyBlocks) {
    std::vector<double> energy(40, 0.0);
    energy[0] = energy_of(-20);
    const std::vector<double> st = short_term_series(energy);
    ASSERT_EQ(st.size(), 40u);
    EXPECT_NEAR(st[0], -20, 1e-9);
    EXPECT_NEAR(st[1], -20 - 10 * std::log10(2.0), 1e-9);  // mean over the 2 blocks there are
    EXPECT_NEAR(st[29], -20 - 10 * std::log10(30.0), 1e-9);
    EXPECT_EQ(st[30], -kInf);  // block 0 has left the window; the rest is silent
}

TEST(GatingBlocks, OnePerBlockFromTheFourth) {
    EXPECT_TRUE(gating_blocks(std::vector<double>(3, 1.0)).empty());
    const std::vector<GatingBlock> g = gating_blocks(std::vector<double>{1, 2, 3, 6, 0});
    ASSERT_EQ(g.size(), 2u);
    EXPECT_DOUBLE_EQ(g[0].power, 3.0);
    EXPECT_DOUBLE_EQ(g[1].power, 2.75);
    EXPECT_NEAR(g[0].loudness, 10 * std::log10(3.0) - 0.691, 1e-12);
}

TEST(AnalysisCurve, PointsCoverRunsOfBlocks) {
    struct Case {
        std::size_t blocks;
        std::size_t points;
        std::size_t min_span, max_span;
    };
    for (const Case c : {Case{3, 3, 1, 1}, Case{1000, 1000, 1, 1}, Case{1440, 1440, 1, 1},
                         Case{6000, 1440, 4, 5}, Case{2881, 1440, 2, 3}}) {
        // Each block's values are its own index, so a point's maxima name its last block.
        std::vector<double> index(c.blocks);
        for (std::size_t i = 0; i < c.blocks; ++i) index[i] = static_cast<double>(i);
        const double duration = static_cast<double>(c.blocks) / 10;
        const std::vector<AnalysisPoint> pts = analysis_curve(index, index, index, duration);
        ASSERT_EQ(pts.size(), c.points) << c.blocks;
        double prev_last = -1;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const double span = pts[k].loudness - prev_last;
            EXPECT_GE(span, c.min_span) << c.blocks << " point " << k;
            EXPECT_LE(span, c.max_span) << c.blocks << " point " << k;
            EXPECT_DOUBLE_EQ(pts[k].time, static_cast<double>(k) / c.points * duration);
            prev_last = pts[k].loudness;
        }
        EXPECT_EQ(prev_last, static_cast<double>(c.blocks - 1));
    }
}

TEST(AnalysisCurve, NanNeverWins) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> st = {nan, nan, nan};
    const std::vector<double> level = {nan, -3, nan};
    const std::vector<AnalysisPoint> pts = analysis_curve(st, level, level, 0.3);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].loudness, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(pts[1].peak, -3.0f);
}

TEST(ChannelAccumulator, BlockLengthFollowsTheRate) {
    for (auto [rate, len] :
         {std::pair{48000.0, 4800u}, {44100.0, 4410u}, {11025.0, 1103u}, {8000.0, 800u}, {1.0, 1u}})
        EXPECT_EQ(channel_accumulator_new(rate).block_len, len) << rate;
}

struct Channels {
    ChannelAccumulator left, right;
};

Channels run(double rate, std::size_t frames, double (*signal)(std::size_t, double)) {
    Channels c{channel_accumulator_new(rate), channel_accumulator_new(rate)};
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = signal(i, rate);
        channel_accumulate(c.left, x);
        channel_accumulate(c.right, x);
    }
    channel_finish(c.left);
    channel_finish(c.right);
    return c;
}

FileAnalysis summarize(const Channels& c, double rate) {
    FileAnalysis fa;
    summarize_blocks(c.left, c.right, rate, fa);
    return fa;
}

// A partial last block counts at its own length for the peaks, the RMS and
// the curve, but forms no gating block and no short-term value.
TEST(ChannelAccumulator, PartialLastBlockCountsOnlyForLevels) {
    const Channels acc = run(48000, 12000, [](std::size_t, double) { return 0.5; });
    const BlockSeries series = merge_channels(acc.left, acc.right);
    ASSERT_EQ(series.rms_db.size(), 3u);
    for (double rms : series.rms_db) EXPECT_NEAR(rms, 20 * std::log10(0.5), 1e-9);
    EXPECT_EQ(series.energy.size(), 2u);
    const FileAnalysis fa = summarize(acc, 48000);
    ASSERT_EQ(fa.points.size(), 3u);
    EXPECT_NEAR(fa.points[2].rms, 20 * std::log10(0.5), 1e-6);
    EXPECT_EQ(fa.points[2].loudness, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(fa.integrated, -kInf);  // two full blocks make no gating block
    EXPECT_DOUBLE_EQ(fa.duration, 0.25);
}

// 10 ms at 0 dBFS after 3 s of a -40 dBFS tone: the click is the file's
// peak, but the loudness is the tone's.
TEST(ChannelAccumulator, ClickInAPartialBlockLeavesTheLoudness) {
    const FileAnalysis fa = summarize(
        run(48000, 144480,
            [](std::size_t i, double fs) {
                const double gain = i < 144000 ? 0.01 : 1.0;
                return gain * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / fs);
            }),
        48000);
    EXPECT_NEAR(fa.integrated, -40, 0.05);
    EXPECT_NEAR(fa.loudness_range, 0, 0.01);
    EXPECT_NEAR(fa.sample_peak, 0, 0.01);
    EXPECT_NEAR(fa.points.back().peak, fa.true_peak_max, 1e-6);
}

TEST(ChannelAccumulator, SineAtMinus20) {
    const double amp = std::pow(10.0, -20.0 / 20);
    const FileAnalysis fa = summarize(
        run(48000, 480000,
            [](std::size_t i, double fs) {
                return std::pow(10.0, -1.0) *
                       std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / fs);
            }),
        48000);
    EXPECT_NEAR(fa.sample_peak, 20 * std::log10(amp), 0.01);
    EXPECT_NEAR(fa.rms, -23.0103, 0.001);
    EXPECT_NEAR(fa.crest, 3.0103, 0.01);
    EXPECT_NEAR(fa.integrated, -20.0, 0.05);
    EXPECT_NEAR(fa.loudness_range, 0.0, 0.01);
    EXPECT_NEAR(fa.true_peak_max, -20.0, 0.02);
    EXPECT_NEAR(fa.plr, fa.true_peak_max - fa.integrated, 1e-4);
    EXPECT_EQ(fa.points.size(), 100u);
}

TEST(ChannelAccumulator, SilenceReadsAsFloors) {
    const FileAnalysis fa =
        summarize(run(48000, 96000, [](std::size_t, double) { return 0.0; }), 48000);
    EXPECT_EQ(fa.integrated, -kInf);
    EXPECT_EQ(fa.loudness_range, 0);
    for (float v :
         {fa.true_peak_left, fa.true_peak_right, fa.true_peak_max, fa.sample_peak, fa.rms})
        EXPECT_EQ(v, -120.0f);
    EXPECT_EQ(fa.crest, 0.0f);
    EXPECT_TRUE(std::isnan(fa.plr));
    ASSERT_EQ(fa.points.size(), 20u);
    for (const AnalysisPoint& p : fa.points) {
        EXPECT_EQ(p.loudness, -std::numeric_limits<float>::infinity());
        EXPECT_EQ(p.peak, -120.0f);
        EXPECT_EQ(p.rms, -120.0f);
    }
}

// The interpolator's output trails its input by about six samples: a peak in
// the last samples must still be read, whether it falls in a partial block or
// in a block that closed with the file.
TEST(ChannelAccumulator, PeakInTheLastSampleIsRead) {
    for (std::size_t frames : {std::size_t{7000}, std::size_t{9600}}) {
        Channels acc{channel_accumulator_new(48000), channel_accumulator_new(48000)};
        for (std::size_t i = 0; i < frames; ++i) {
            channel_accumulate(acc.left, i + 1 == frames ? 1.0 : 0.0);
            channel_accumulate(acc.right, 0);
        }
        channel_finish(acc.left);
        channel_finish(acc.right);
        const FileAnalysis fa = summarize(acc, 48000);
        const BlockSeries series = merge_channels(acc.left, acc.right);
        EXPECT_EQ(fa.sample_peak, 0.0f) << frames;
        EXPECT_NEAR(fa.true_peak_left, 20 * std::log10(0.973), 0.01) << frames;
        EXPECT_EQ(fa.true_peak_right, -120.0f) << frames;
        EXPECT_NEAR(series.peak_db.back(), fa.true_peak_max, 1e-6) << frames;
        EXPECT_NEAR(fa.points.back().peak, fa.true_peak_max, 1e-6) << frames;
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The threads change nothing: a stereo buffer and a mono one through the
// pipeline give what feeding the accumulators directly gives, to the bit.
TEST(ChannelPipeline, SameAsFeedingDirectly) {
    for (std::size_t channels : {std::size_t{1}, std::size_t{2}, std::size_t{6}}) {
        std::vector<float> interleaved;
        for (std::size_t i = 0; i < 100000 * channels; ++i)
            interleaved.push_back(
                static_cast<float>(std::sin(0.001 * static_cast<double>(i * i % 7919))));
        Channels direct{channel_accumulator_new(44100), channel_accumulator_new(44100)};
        for (std::size_t f = 0; f < 100000; ++f) {
            channel_accumulate(direct.left, interleaved[f * channels]);
            channel_accumulate(direct.right, interleaved[f * channels + (channels > 1 ? 1 : 0)]);
        }
        Channels piped{channel_accumulator_new(44100), channel_accumulator_new(44100)};
        {
            ChannelPipeline pipeline(piped.left, piped.right);
            // Buffers of uneven sizes, as decoders deliver them.
            for (std::size_t f = 0, n = 1; f < 100000; f += n, n = n * 7 % 5003 + 1) {
                n = std::min(n, 100000 - f);
                pipeline.push(DecodedBuffer{interleaved.data() + f * channels, n, channels});
            }
            pipeline.finish();
        }
        for (Channels* c : {&direct, &piped}) {
            channel_finish(c->left);
            channel_finish(c->right);
        }
        const FileAnalysis a = summarize(direct, 44100), b = summarize(piped, 44100);
        EXPECT_EQ(a.integrated, b.integrated) << channels;
        EXPECT_EQ(a.true_peak_left, b.true_peak_left) << channels;
        EXPECT_EQ(a.true_peak_right, b.true_peak_right) << channels;
        EXPECT_EQ(a.rms, b.rms) << channels;
        EXPECT_EQ(piped.left.block_energy, direct.left.block_energy) << channels;
        EXPECT_EQ(piped.right.block_peak, direct.right.block_peak) << channels;
    }
}

// Abandoning a pipeline midway (a cancelled analysis) stops its threads.
TEST(ChannelPipeline, StopsWithoutFinish) {
    ChannelAccumulator left = channel_accumulator_new(48000),
                       right = channel_accumulator_new(48000);
    const std::vector<float> samples(2 * 50000, 0.25f);
    {
        ChannelPipeline pipeline(left, right);
        pipeline.push(DecodedBuffer{samples.data(), 50000, 2});
    }
    EXPECT_LE(left.frames, 50000u);
}

}  // namespace
}  // namespace ostrel
