// decode_for_playback: decoding at the file's rate, resampling, channel
// mapping, progress and cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "ostrel-media/playback.hpp"
#include "ostrel-media/resample.hpp"
#include "ostrel-media/test_fixtures.hpp"

namespace ostrel {
namespace {

// Names starting with "long_" or "impulse" come from the "long" fixture set; the rest come from
// "formats".
std::string fixture(const std::string& name) {
    const bool long_file = name.starts_with("long_") || name.starts_with("impulse");
    return test::fixture(long_file ? "long" : "formats", name);
}

// Every successful decode must end with progress at exactly 1000.
PlaybackBuffer decode(const std::string& name, std::uint32_t rate) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto r = decode_for_playback(fixture(name), rate, progress, cancel);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : media_error_display(r.error()));
    EXPECT_EQ(progress.load(), 1000u);
    return r ? std::move(r).value() : PlaybackBuffer{};
}

// The file's samples as ffmpeg's own decoder gives them in 32-bit floats.
std::vector<float> ffmpeg_samples(const std::string& path, int channels) {
    // The path is quoted in single quotes for the shell. -ac forces the channel count, and the raw
    // little-endian floats are read from stdout until fread returns 0.
    const std::string cmd = "ffmpeg -nostdin -v error -i '" + path + "' -ac " +
                            std::to_string(channels) + " -f f32le -";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::vector<float> out;
    float buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, sizeof(float), 4096, pipe)) > 0)
        out.insert(out.end(), buf, buf + n);
    pclose(pipe);
    return out;
}

// At 44100 Hz no resampling happens, so every float must match ffmpeg's bit for bit. The mono file
// checks that both sides carry the same sample.
TEST(DecodeForPlayback, SameRateIsSampleExact) {
    const PlaybackBuffer stereo = decode("tone_s16.wav", 44100);
    const std::vector<float> expected = ffmpeg_samples(fixture("tone_s16.wav"), 2);
    ASSERT_EQ(stereo.frames.size() * 2, expected.size());
    for (std::size_t i = 0; i < stereo.frames.size(); ++i) {
        ASSERT_EQ(stereo.frames[i][0], expected[2 * i]) << i;
        ASSERT_EQ(stereo.frames[i][1], expected[2 * i + 1]) << i;
    }
    const PlaybackBuffer mono = decode("mono.wav", 44100);
    const std::vector<float> mono_expected = ffmpeg_samples(fixture("mono.wav"), 1);
    ASSERT_EQ(mono.frames.size(), mono_expected.size());
    for (std::size_t i = 0; i < mono.frames.size(); ++i) {
        ASSERT_EQ(mono.frames[i][0], mono_expected[i]) << i;
        ASSERT_EQ(mono.frames[i][1], mono_expected[i]) << i;
    }
}

// Returns the index of the largest absolute left sample; on ties the first one wins, because the
// test is >.
std::size_t loudest_frame(const PlaybackBuffer& b) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < b.frames.size(); ++i)
        if (std::fabs(b.frames[i][0]) > std::fabs(b.frames[at][0])) at = i;
    return at;
}

// An impulse at input frame 1000 of 441000 frames should land at 1000 · 48000 / 44100 = 1088.4 and
// at 1000 · 22050 / 44100 = 500. This shows the output starts at the first input frame, with no
// filter delay.
TEST(DecodeForPlayback, ResampledLengthAndAlignment) {
    const PlaybackBuffer up = decode("impulse.wav", 48000);
    EXPECT_EQ(up.frames.size(), 480000u);
    EXPECT_NEAR(static_cast<double>(loudest_frame(up)), 1088.0, 1.0);

    const PlaybackBuffer down = decode("impulse.wav", 22050);
    EXPECT_EQ(down.frames.size(), 220500u);
    EXPECT_NEAR(static_cast<double>(loudest_frame(down)), 500.0, 1.0);
}

// 1000 frames, less than one resampler chunk of 4096: one short chunk and
// the flush, trimmed to round(1000 · ratio) and aligned like a long file.
TEST(DecodeForPlayback, FileShorterThanOneChunk) {
    // The impulse sits at input frame 100. Lengths are round(1000 · ratio): 1088.4 gives 1088 and
    // 2176.9 gives 2177.
    const struct {
        std::uint32_t rate;
        std::size_t frames;
        double impulse_at;
    } cases[] = {
        {48000, 1088, 100.0 * 48000 / 44100},  // 1088.4 frames
        {22050, 500, 50.0},
        {96000, 2177, 100.0 * 96000 / 44100},  // 2176.9 frames
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const PlaybackBuffer b = decode("impulse_short.wav", c.rate);
        EXPECT_EQ(b.frames.size(), c.frames);
        EXPECT_NEAR(static_cast<double>(loudest_frame(b)), c.impulse_at, 1.0);
    }
    // Equal rates skip the resampler entirely, so the length stays 1000.
    EXPECT_EQ(decode("impulse_short.wav", 44100).frames.size(), 1000u);
}

// The fixture's first two channels peak at different levels, so the expected 0.5 and 0.25 show
// which channel lands on which side.
TEST(DecodeForPlayback, SurroundPlaysItsFirstTwoChannels) {
    const PlaybackBuffer b = decode("surround51.wav", 48000);
    ASSERT_EQ(b.frames.size(), 48000u);
    float left = 0, right = 0;
    for (const StereoFrame& f : b.frames) {
        left = std::max(left, std::fabs(f[0]));
        right = std::max(right, std::fabs(f[1]));
    }
    EXPECT_NEAR(left, 0.5, 0.001);
    EXPECT_NEAR(right, 0.25, 0.001);
}

// The same progress counter serves both calls; it staying 0 shows neither failure advanced it.
TEST(DecodeForPlayback, Failures) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto missing = decode_for_playback(fixture("missing.wav"), 48000, progress, cancel);
    ASSERT_FALSE(missing);
    EXPECT_EQ(media_error_display(missing.error()),
              "could not open file: No such file or directory");
    auto empty = decode_for_playback(fixture("empty.wav"), 48000, progress, cancel);
    ASSERT_FALSE(empty);
    EXPECT_EQ(media_error_display(empty.error()), "file contains no audio");
    EXPECT_EQ(progress.load(), 0u);
}

// A damaged header declaring a rate of a few hertz would ask for an output
// far beyond memory: the resampler refuses instead of ending the program.
TEST(DecodeForPlayback, AbsurdResampledLengthFailsCleanly) {
    // 2^20 frames from 1 Hz to 4000000 Hz asks for about 4.2e12 output frames, which the
    // reservation cannot meet.
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    const std::vector<StereoFrame> frames(1 << 20, StereoFrame{0.5f, -0.5f});
    auto r = resample_stereo(frames, 1, 4000000, progress, cancel);
    ASSERT_FALSE(r);
    EXPECT_EQ(media_error_display(r.error()),
              "unsupported or corrupt file: resample: output too long to hold in memory");
}

// Runs a decode on a worker while the test thread watches the progress
// counter, and sets cancel once `cancel_at` is reached (never when 0).
struct WatchedDecode {
    // seen keeps each distinct progress value in the order it was observed.
    std::vector<std::uint32_t> seen;
    std::optional<Result<PlaybackBuffer, MediaError>> result;
};

// The worker writes result before setting done, and join runs before the result is read. The last
// push records progress after the worker has finished.
WatchedDecode watch(const std::string& name, std::uint32_t rate, std::uint32_t cancel_at) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    WatchedDecode w;
    // Captures the locals by reference, which stays valid because join runs before they go out of
    // scope.
    std::thread worker([&] {
        w.result = decode_for_playback(fixture(name), rate, progress, cancel);
        done = true;
    });
    while (!done) {
        const std::uint32_t p = progress.load();
        if (w.seen.empty() || w.seen.back() != p) w.seen.push_back(p);
        if (cancel_at && p >= cancel_at) cancel = true;
        std::this_thread::yield();
    }
    worker.join();
    w.seen.push_back(progress.load());
    return w;
}

TEST(DecodeForPlayback, ProgressDecodesToEightHundredThenResamples) {
    // With equal rates, every value except a polled 1000 must stay at or below 800. 1000 can
    // appear twice, once polled and once pushed after join.
    const WatchedDecode same = watch("long_44k.wav", 44100, 0);
    ASSERT_TRUE(*same.result);
    EXPECT_EQ(same.seen.back(), 1000u);
    for (std::size_t i = 0; i + 1 < same.seen.size(); ++i) {
        if (same.seen[i] != 1000) {
            EXPECT_LE(same.seen[i], 800u);
        }
        EXPECT_LE(same.seen[i], same.seen[i + 1]);
    }
    const WatchedDecode resampled = watch("long_44k.wav", 48000, 0);
    ASSERT_TRUE(*resampled.result);
    for (std::size_t i = 0; i + 1 < resampled.seen.size(); ++i)
        EXPECT_LE(resampled.seen[i], resampled.seen[i + 1]);
    EXPECT_EQ(resampled.seen.back(), 1000u);
}

TEST(DecodeForPlayback, CancelWhileDecodingAndWhileResampling) {
    // Cancelling at 1 hits decoding, and at 801 hits resampling, since 48000 differs from 44100.
    // The last value stays below 1000 because 1000 is stored only on success.
    for (std::uint32_t at : {1u, 801u}) {
        const WatchedDecode w = watch("long_44k.wav", 48000, at);
        ASSERT_FALSE(*w.result) << at;
        EXPECT_TRUE(std::holds_alternative<MediaError::Cancelled>(w.result->error().value)) << at;
        EXPECT_LT(w.seen.back(), 1000u);
        EXPECT_GE(w.seen.back(), at);
    }
}

}  // namespace
}  // namespace ostrel
