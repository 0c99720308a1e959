// analyze_file over files made at test time in every format the file dialog
// offers, and over the files that must fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/media_source.hpp"
#include "ostrel-media/playback.hpp"
#include "ostrel-media/test_fixtures.hpp"

namespace ostrel {
namespace {

// Every fixture used below lives in the "formats" fixture directory.
std::string fixture(const std::string& name) { return test::fixture("formats", name); }

// Gives each run fresh progress and cancel values, as the header asks of callers, and on success
// also checks that progress ended at 1000.
Result<FileAnalysis, MediaError> analyze(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    auto r = analyze_file(path, progress, cancel);
    if (r) {
        EXPECT_EQ(progress.load(), 1000u) << path;
    }
    return r;
}

// One row per format: the codec name and bit depth the analysis must report, and how far duration
// and levels may stray from the 16-bit WAV.
struct FormatCase {
    const char* file;
    const char* codec;
    // Empty for the lossy codecs, which report no bit depth whatever sample size their container
    // records.
    std::optional<std::uint32_t> bits;
    double duration_tolerance;  // lossy codecs pad and trim by a frame or so
    double level_tolerance;     // lossless files read exactly as the 16-bit WAV
};

TEST(AnalyzeFile, EveryFormatOfTheDialog) {
    const std::optional<std::uint32_t> none;
    const FormatCase cases[] = {
        {"tone_s16.wav", "PCM", 16, 1e-9, 0},   {"tone_s24.wav", "PCM", 24, 1e-9, 0},
        {"tone_f32.wav", "PCM", 32, 1e-9, 0},   {"tone.flac", "FLAC", 16, 1e-9, 0},
        {"tone.mp3", "MP3", none, 0.06, 0.6},   {"tone_aac.m4a", "AAC", none, 0.06, 0.6},
        {"tone_alac.m4a", "ALAC", 16, 1e-9, 0}, {"tone.aac", "AAC", none, 0.06, 0.6},
        {"tone.ogg", "OGG", none, 0.06, 0.6},   {"tone.aiff", "PCM", 16, 1e-9, 0},
        {"tone.aif", "PCM", 16, 1e-9, 0},       {"tone.caf", "PCM", 16, 1e-9, 0},
    };
    // The 16-bit WAV is the reference for every other format's levels, and it is also one of the
    // cases, so it must match itself exactly.
    auto reference = analyze(fixture("tone_s16.wav"));
    ASSERT_TRUE(reference) << media_error_display(reference.error());
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = analyze(fixture(c.file));
        ASSERT_TRUE(r) << media_error_display(r.error());
        const FileAnalysis& fa = r.value();
        EXPECT_EQ(fa.name, c.file);
        EXPECT_EQ(fa.path, fixture(c.file));
        EXPECT_EQ(fa.codec, c.codec);
        EXPECT_EQ(fa.sample_rate, 44100u);
        EXPECT_EQ(fa.channels, 2u);
        EXPECT_EQ(fa.bits_per_sample, c.bits);
        EXPECT_EQ(fa.title, "Test Tone");
        EXPECT_EQ(fa.artist, "Ostrel Fixtures");
        EXPECT_NEAR(fa.duration, 2.0, c.duration_tolerance);
        EXPECT_GT(fa.file_size, 0u);
        ASSERT_TRUE(fa.bitrate_kbps);
        // The bitrate is recomputed as size × 8 / duration / 1000, rounded, which must equal what
        // the analysis stored.
        EXPECT_EQ(*fa.bitrate_kbps,
                  static_cast<std::uint32_t>(std::round(fa.file_size * 8.0 / fa.duration / 1000)));
        // A lossy decode that runs past 2.0 s must give one more point than the 20 of an exact 2 s
        // file.
        EXPECT_EQ(fa.points.size(), fa.duration > 2.0 ? 21u : 20u);
        // Every sample format reaches the meter at the right scale.
        const FileAnalysis& ref = reference.value();
        // Lossless files have tolerance 0 and so must match the reference exactly, while lossy
        // ones may differ by up to 0.6 dB.
        EXPECT_NEAR(fa.integrated, ref.integrated, c.level_tolerance);
        EXPECT_NEAR(fa.sample_peak, ref.sample_peak, c.level_tolerance);
        EXPECT_NEAR(fa.true_peak_left, ref.true_peak_left, c.level_tolerance);
        EXPECT_NEAR(fa.true_peak_right, ref.true_peak_right, c.level_tolerance);
        EXPECT_NEAR(fa.rms, ref.rms, c.level_tolerance);
    }
}

// Each kind of failure must give its own text. A missing path gives the system's message, and a
// file the demuxer rejects gives the library's text. A file without an audio track gives NoTrack,
// and one that decodes to nothing gives NoAudio.
TEST(AnalyzeFile, FailuresGiveTheirTexts) {
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {fixture("missing.wav"), "could not open file: No such file or directory"},
        {fixture("not_audio.wav"),
         "unsupported or corrupt file: " + av_error_text(AVERROR_INVALIDDATA)},
        {fixture("video_only.mkv"), "no decodable audio track in file"},
        {fixture("empty.wav"), "file contains no audio"},
    };
    for (const Case& c : cases) {
        auto r = analyze(c.path);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(media_error_display(r.error()), c.text) << c.path;
    }
}

// A FIFO without a writer, a device and a directory are refused at once by
// both openers, before anything could block where the cancel flag cannot
// reach. Should an opener block after all, the FIFO is given a writer so the
// test fails instead of hanging.
TEST(AnalyzeFile, OnlyRegularFilesAreRead) {
    const std::string fifo = fixture("fifo.wav");
    // None of these four paths is a regular file, and each must fail with the same open error from
    // both the analysis and the playback opener.
    const std::string paths[] = {fifo, fixture("zero_link.wav"), "/dev/null",
                                 test::fixture_dir("formats")};
    // Runs an opener on its own thread and waits at most 10 s, so a blocking open shows up as a
    // failure rather than a hung test.
    const auto within_time = [&](auto open) {
        auto pending = std::async(std::launch::async, open);
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still blocked after 10 s";
            // A non-blocking open for writing lets an open() that is waiting for a writer return;
            // if no reader is waiting, this open fails and there is nothing to close.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        return pending.get();
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::atomic<std::uint32_t> progress{0};
        std::atomic<bool> cancel{false};
        const std::string expected = "could not open file: not a regular file";
        auto analysis = within_time([&] { return analyze_file(path, progress, cancel); });
        ASSERT_FALSE(analysis);
        EXPECT_EQ(media_error_display(analysis.error()), expected);
        auto playback =
            within_time([&] { return decode_for_playback(path, 48000, progress, cancel); });
        ASSERT_FALSE(playback);
        EXPECT_EQ(media_error_display(playback.error()), expected);
        // Both openers fail before any decoding, so progress was never stored to.
        EXPECT_EQ(progress.load(), 0u);
    }
}

// Below the K-weighting's lowest rate the analysis gives no number: at 1000 Hz
// a tone read −inf LUFS and at 1 Hz nonsense. From that rate on it measures.
TEST(AnalyzeFile, RatesTheFiltersCannotServe) {
    // The rate just below 8000 Hz must fail just like the far lower ones, and each error must name
    // its rate.
    for (const char* rate : {"1", "1000", "7999"}) {
        auto r = analyze(fixture("rate_" + std::string(rate) + ".wav"));
        ASSERT_FALSE(r) << rate;
        EXPECT_EQ(media_error_display(r.error()), "unsupported sample rate: " + std::string(rate) +
                                                      " Hz (the analysis needs at least 8000 Hz)");
    }
    auto lowest = analyze(fixture("rate_8000.wav"));
    ASSERT_TRUE(lowest) << media_error_display(lowest.error());
    EXPECT_EQ(lowest.value().sample_rate, 8000u);
    // A stereo tone near 1 kHz reads its peak level in LUFS.
    EXPECT_NEAR(lowest.value().integrated, lowest.value().sample_peak, 0.2);
}

TEST(AnalyzeFile, FilesNamedInsideAFileAreNotOpened) {
    // The fixture names another file inside it; the analysis must fail decoding rather than
    // succeed by reading that entry.
    auto r = analyze(fixture("playlist.wav"));
    ASSERT_FALSE(r) << "the playlist's entry was read";
    EXPECT_TRUE(media_error_display(r.error()).starts_with("unsupported or corrupt file: "));
}

// Invalid data is skipped during decoding rather than ending it, so a cut-off FLAC still yields
// its readable frames.
TEST(AnalyzeFile, TruncatedFileGivesItsReadablePart) {
    auto r = analyze(fixture("truncated.flac"));
    ASSERT_TRUE(r) << media_error_display(r.error());
    EXPECT_GT(r.value().duration, 0.5);
    EXPECT_LT(r.value().duration, 1.8);
}

// The mono and dual-mono figures are compared with EXPECT_EQ, not a tolerance, so they must be
// identical.
TEST(AnalyzeFile, MonoEqualsDualMono) {
    auto mono = analyze(fixture("mono.wav"));
    auto dual = analyze(fixture("dual_mono.wav"));
    ASSERT_TRUE(mono && dual);
    const FileAnalysis& m = mono.value();
    const FileAnalysis& d = dual.value();
    EXPECT_EQ(m.channels, 1u);
    EXPECT_EQ(d.channels, 2u);
    EXPECT_EQ(measured_channels_text(m), std::nullopt);
    EXPECT_EQ(measured_channels_text(d), std::nullopt);
    EXPECT_EQ(m.integrated, d.integrated);
    EXPECT_EQ(m.loudness_range, d.loudness_range);
    EXPECT_EQ(m.true_peak_max, d.true_peak_max);
    EXPECT_EQ(m.sample_peak, d.sample_peak);
    EXPECT_EQ(m.rms, d.rms);
    ASSERT_EQ(m.points.size(), d.points.size());
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        EXPECT_EQ(m.points[i].loudness, d.points[i].loudness);
        EXPECT_EQ(m.points[i].peak, d.points[i].peak);
    }
}

TEST(AnalyzeFile, SurroundUsesTheFirstTwoChannels) {
    auto r = analyze(fixture("surround51.wav"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value().channels, 6u);
    EXPECT_EQ(measured_channels_text(r.value()), "channels 1–2 of 6 measured");
    // −6.02 dB is 20·log10(0.5) and −12.04 dB is 20·log10(0.25), so the two measured channels must
    // differ by a factor of two in amplitude.
    EXPECT_NEAR(r.value().true_peak_left, -6.02, 0.05);
    EXPECT_NEAR(r.value().true_peak_right, -12.04, 0.05);
}

TEST(AnalyzeFile, SilenceHasNoLoudness) {
    auto r = analyze(fixture("silence.wav"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value().integrated, -std::numeric_limits<double>::infinity());
    // The peak of all-zero audio reads as the −120 dBFS floor, not as negative infinity.
    EXPECT_EQ(r.value().sample_peak, -120.0f);
    EXPECT_TRUE(std::isnan(r.value().plr));
}

TEST(AnalyzeFile, CancelBeforeAndDuring) {
    std::atomic<std::uint32_t> progress{0};
    // With cancel already set, decoding stops before reading the first packet, so progress stays
    // 0.
    std::atomic<bool> cancel{true};
    auto before = analyze_file(fixture("tone_s16.wav"), progress, cancel);
    ASSERT_FALSE(before);
    EXPECT_EQ(media_error_display(before.error()), "analysis cancelled");
    EXPECT_EQ(progress.load(), 0u);

    cancel = false;
    std::optional<Result<FileAnalysis, MediaError>> during;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // A long 8 kHz file keeps the worker busy long enough for cancel to arrive partway
        // through.
        during = analyze_file(test::fixture("long", "long_8k.wav"), progress, cancel);
        done = true;
    });
    while (progress.load() == 0 && !done) std::this_thread::yield();
    // The loop above waits until the worker reports progress or finishes; if it finished first,
    // the result is a success and the assertion below fails.
    cancel = true;
    worker.join();
    ASSERT_FALSE(*during);
    EXPECT_TRUE(std::holds_alternative<MediaError::Cancelled>(during->error().value));
    EXPECT_LT(progress.load(), 1000u);
}

}  // namespace
}  // namespace ostrel
