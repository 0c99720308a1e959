// Damaged files never crash the analysis or the playback decoding: seeded
// truncations and byte flips of every fixture format give an analysis of the
// readable part or an error text. Runs under AddressSanitizer too.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"
#include "ostrel-media/test_fixtures.hpp"

namespace ostrel {
namespace {

std::vector<char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One of: cut the file short, flip bytes anywhere, or flip bytes in the
// first 512 bytes where the headers are.
std::vector<char> mutate(std::vector<char> bytes, std::mt19937& rng) {
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    switch (pick(3)) {
        case 0:
            bytes.resize(pick(bytes.size()));
            break;
        case 1:
            for (std::size_t i = 0, n = 1 + pick(32); i < n; ++i)
                bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
            break;
        default:
            for (std::size_t i = 0, n = 1 + pick(8); i < n; ++i)
                bytes[pick(std::min<std::size_t>(bytes.size(), 512))] ^=
                    static_cast<char>(1 + pick(255));
            break;
    }
    return bytes;
}

TEST(DamagedFiles, SeededMutationsNeverCrash) {
    spdlog::set_level(spdlog::level::off);  // FFmpeg complains about every damaged packet
    const char* sources[] = {"tone_s16.wav", "tone_f32.wav",  "tone.flac",      "tone.mp3",
                             "tone_aac.m4a", "tone_alac.m4a", "tone.aac",       "tone.ogg",
                             "tone.aiff",    "tone.caf",      "surround51.wav", "mono.wav"};
    constexpr int kMutationsPerFile = 25;
    const std::string damaged = test::fixture_dir("formats") + "/damaged.bin";
    std::mt19937 rng(20261215);
    int analysed = 0, refused = 0;
    for (const char* name : sources) {
        const std::vector<char> original = read_bytes(test::fixture("formats", name));
        ASSERT_FALSE(original.empty()) << name;
        for (int m = 0; m < kMutationsPerFile; ++m) {
            write_bytes(damaged, mutate(original, rng));
            SCOPED_TRACE(std::string(name) + " mutation " + std::to_string(m));
            std::atomic<std::uint32_t> progress{0};
            std::atomic<bool> cancel{false};
            auto fa = analyze_file(damaged, progress, cancel);
            std::uint32_t rate = 48000;
            if (fa) {
                ++analysed;
                EXPECT_LE(fa.value().points.size(), kMaxAnalysisPoints);
                EXPECT_GE(fa.value().channels, 1u);
                EXPECT_GT(fa.value().duration, 0.0);
                EXPECT_EQ(progress.load(), 1000u);
                // A header damaged into a tiny rate declares hours of audio;
                // resampling that to 48 kHz would only measure the memory.
                if (fa.value().sample_rate < 8000) rate = fa.value().sample_rate;
            } else {
                ++refused;
                EXPECT_FALSE(media_error_display(fa.error()).empty());
            }
            progress = 0;
            auto pb = decode_for_playback(damaged, rate, progress, cancel);
            if (pb) {
                EXPECT_FALSE(pb.value().frames.empty());
            } else {
                EXPECT_FALSE(media_error_display(pb.error()).empty());
            }
        }
    }
    std::remove(damaged.c_str());
    // Both outcomes occur: the mutations neither all break nor all spare the files.
    EXPECT_GT(analysed, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace ostrel
