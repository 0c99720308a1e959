// End to end with ALSA: capture and playback PCMs of type "file" over
// "null", chosen by their display names in "audio.json". The capture file is
// a FIFO the test writes, so Ostrel reads exactly the input's length; the
// playback file collects the output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <numbers>
#include <thread>

#include "tests/e2e/live_harness.hpp"
#include "tests/e2e/wait_until.hpp"

namespace ostrel::e2e {
namespace {

constexpr float kAmp = 0.1f;  // -20 dBFS
constexpr std::size_t kFrames = 48000 * 5;
// Silence after the tone, in frames through the ring, past which all that
// was captured has passed: far more than the channel between the capture
// and the output thread holds (eight periods of each side).
constexpr std::size_t kTailFrames = 48000;
// The meters are read before this much silence after the tone: from then
// on every 100 ms completes a gating block with less of the tone in it,
// which lowers the integrated loudness.
constexpr std::size_t kReadWithinFrames = 9600;

bool silent(const StereoFrame& f) { return f[0] == 0 && f[1] == 0; }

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

    // The meters as the tone ends, and the highest peaks read while it played.
    MeterSnapshot snap{};
    float peak_left = -120.0f, peak_right = -120.0f;
    std::size_t ring_frames = 0;
    std::atomic<bool> runner_stopped{false};
    std::thread silence;
    const int rc = run_live({"--backend", "alsa"}, [&](LiveRun& r) {
        auto drained = [&] {
            int pending = 0;
            return written.load() && ioctl(fd, FIONREAD, &pending) == 0 && pending == 0;
        };
        // Silent frames since the tone's last one, counted once the FIFO is
        // empty; the output goes on with silence while nothing is captured.
        std::size_t tail = 0;
        std::vector<StereoFrame> frames;
        EXPECT_TRUE(wait_until(
            "the whole tone through the ring", 60s,
            [&] {
                const bool all_read = drained();
                frames.clear();
                ring_frames += r.drain(&frames);
                const auto last_tone = std::find_if_not(frames.rbegin(), frames.rend(), silent);
                const bool tone = last_tone != frames.rend();
                const auto since_tone = std::size_t(last_tone - frames.rbegin());
                tail = !all_read ? 0 : tone ? since_tone : tail + frames.size();
                const MeterSnapshot s = r.snapshot();
                if (tone && since_tone < kReadWithinFrames) snap = s;
                peak_left = std::max(peak_left, s.sample_peak_left);
                peak_right = std::max(peak_right, s.sample_peak_right);
                return tail >= kTailFrames;
            },
            5ms));
        // The capture thread waits on the FIFO, which without a writer hands
        // it the last frames again and again: silence keeps it reading
        // until the runner has stopped it.
        silence = std::thread([&] {
            fcntl(fd, F_SETFL, O_NONBLOCK);
            const std::vector<float> period(512 * 2, 0.0f);
            while (!runner_stopped.load()) {
                [[maybe_unused]] const auto n =
                    write(fd, period.data(), period.size() * sizeof(float));
                std::this_thread::sleep_for(10ms);
            }
        });
    });
    runner_stopped.store(true);
    if (silence.joinable()) silence.join();
    writer.join();
    close(fd);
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
