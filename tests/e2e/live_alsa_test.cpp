// End to end with ALSA: capture and playback PCMs of type "file" over
// "null", chosen by their display names in "audio.json". The capture file is
// a FIFO the test writes, so Ostrel reads exactly the input's length; the
// playback file collects the output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <numbers>

#include "tests/e2e/live_harness.hpp"

namespace ostrel::e2e {
namespace {

constexpr float kAmp = 0.1f;  // -20 dBFS
constexpr std::size_t kFrames = 48000 * 5;

std::string asoundrc(const std::filesystem::path& dir) {
    return "pcm.ostrel_test_capture {\n"
           "  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n"
           "  infile \"" +
           (dir / "in.fifo").string() +
           "\"\n  format \"raw\"\n"
           "  hint { show on description \"Ostrel Test Capture\" }\n}\n"
           "pcm.ostrel_test_playback {\n"
           "  type file\n  slave.pcm \"null\"\n"
           "  file \"" +
           (dir / "out.raw").string() +
           "\"\n  format \"raw\"\n"
           "  hint { show on description \"Ostrel Test Playback\" }\n}\n";
}

double energy(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += double{v} * v;
    return e;
}

TEST(LiveAlsa, MetersTheInputFileAndWritesItToTheOutputFile) {
    test::TempHome home;
    std::ofstream(home.root() / ".asoundrc") << asoundrc(home.root());
    test::write_text(home.config() / "audio.json",
                     R"({"input_device": "Ostrel Test Capture", )"
                     R"("output_device": "Ostrel Test Playback", "monitor_mute": false})");
    const auto fifo = home.root() / "in.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Read-write, so neither this open nor ALSA's waits for the other end.
    const int fd = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);

    std::vector<float> input(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i)
        input[2 * i] = input[2 * i + 1] =
            kAmp * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0));
    std::atomic<bool> written{false};
    std::thread writer([&] {
        const char* p = reinterpret_cast<const char*>(input.data());
        std::size_t left = input.size() * sizeof(float);
        while (left > 0) {
            const ssize_t n = write(fd, p, std::min<std::size_t>(left, 65536));
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        written.store(true);
    });

    MeterSnapshot snap{};
    float peak_left = -120.0f, peak_right = -120.0f;  // highest reading seen while it played
    std::size_t ring_frames = 0;
    std::thread closer;
    const int rc = run_live({"--backend", "alsa"}, [&](LiveRun& r) {
        auto drained = [&] {
            int pending = 0;
            return written.load() && ioctl(fd, FIONREAD, &pending) == 0 && pending == 0;
        };
        for (int i = 0; i < 3000 && !drained(); ++i) {
            ring_frames += r.drain();
            const MeterSnapshot s = r.snapshot();
            peak_left = std::max(peak_left, s.sample_peak_left);
            peak_right = std::max(peak_right, s.sample_peak_right);
            sleep_ms(5);
        }
        sleep_ms(300);  // the last captured periods pass through the output
        ring_frames += r.drain();
        snap = r.snapshot();
        // The capture thread waits on the FIFO; end it once the runner stops.
        closer = std::thread([fd] {
            sleep_ms(300);
            close(fd);
        });
    });
    writer.join();
    if (closer.joinable()) closer.join();
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(snap.integrated, -20.0f, 0.1f);
    EXPECT_NEAR(peak_left, -20.0f, 0.2f);
    EXPECT_NEAR(peak_right, -20.0f, 0.2f);
    EXPECT_GT(ring_frames, 0u);

    std::vector<float> output(std::filesystem::file_size(home.root() / "out.raw") / sizeof(float));
    std::ifstream(home.root() / "out.raw", std::ios::binary)
        .read(reinterpret_cast<char*>(output.data()),
              static_cast<std::streamsize>(output.size() * sizeof(float)));
    float peak = 0.0f;
    for (float v : output) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, kAmp, kAmp * 0.02f);
    // The whole tone arrives once, at its level: the output's energy is the
    // input's (the drift correction may shorten it by at most half a percent).
    EXPECT_NEAR(energy(output) / energy(input), 1.0, 0.01);
}

}  // namespace
}  // namespace ostrel::e2e
