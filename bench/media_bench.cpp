// File analysis speed and memory against ffmpeg on files made here: a
// 10-minute 48 kHz stereo file as WAV and FLAC (analyze_file, ffmpeg's
// ebur128 filter with true peak, ffmpeg decoding alone), the peak memory of
// analyze_file on 10 and 60 minutes, and decode_for_playback 44.1 -> 48 kHz.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int k_repeats = 3;

extern "C" char** environ;

// Runs a program without a shell; true when it exits with status 0.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Best wall time of `k_repeats` runs, in seconds.
double best_time(const std::function<bool()>& work) {
    double best = 1e300;
    for (int i = 0; i < k_repeats; ++i) {
        const auto t0 = Clock::now();
        if (!work()) {
            std::fprintf(stderr, "bench_media: a timed run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

bool analyze(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    return static_cast<bool>(ostrel::analyze_file(path, progress, cancel));
}

bool ffmpeg(const std::string& path, bool ebur128) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-i", path};
    if (ebur128) args.insert(args.end(), {"-af", "ebur128=peak=true"});
    args.insert(args.end(), {"-f", "null", "-"});
    return run(args);
}

// Peak resident memory (KiB) of a child process that runs `work`.
long child_peak_kib(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void make(const std::string& path, const std::string& source, const std::string& seconds,
          const std::string& rate) {
    if (!run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              source + ":r=" + rate + ":d=" + seconds, "-ac", "2", path})) {
        std::fprintf(stderr, "bench_media: could not make %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string wav = dir + "/ten.wav", flac = dir + "/ten.flac";
    const std::string hour = dir + "/sixty.flac", cd = dir + "/ten_44k.wav";
    make(wav, "anoisesrc=color=pink:amplitude=0.3", "600", "48000");
    run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, flac});
    make(hour, "sine=frequency=1000", "3600", "48000");
    make(cd, "anoisesrc=color=pink:amplitude=0.3", "600", "44100");

    double ours_total = 0, ffmpeg_total = 0;
    for (const std::string& file : {wav, flac}) {
        const double ours = best_time([&] { return analyze(file); });
        const double reference = best_time([&] { return ffmpeg(file, true); });
        const double decode = best_time([&] { return ffmpeg(file, false); });
        ours_total += ours;
        ffmpeg_total += reference;
        std::printf(
            "%s, 600 s: analyze_file %.3f s (%.0fx realtime), ffmpeg ebur128 %.3f s, "
            "ffmpeg decode only %.3f s; ours / decode only %.2f\n",
            std::filesystem::path(file).extension().c_str(), ours, 600 / ours, reference, decode,
            ours / decode);
    }

    const long base = child_peak_kib([] {});
    const long peak10 = child_peak_kib([&] { analyze(flac); });
    const long peak60 = child_peak_kib([&] { analyze(hour); });
    // Per 100 ms block the analysis keeps about twelve 64-bit values (both
    // channels' sums, the merged series, short-term and gating lists).
    std::printf(
        "analyze_file peak memory above the process: 10 min %ld KiB, 60 min %ld KiB; "
        "growth %ld KiB against about %ld KiB of block series for 50 min\n",
        peak10 - base, peak60 - base, peak60 - peak10, 30000L * 12 * 8 / 1024);

    const double playback = best_time([&] {
        std::atomic<std::uint32_t> progress{0};
        std::atomic<bool> cancel{false};
        return static_cast<bool>(ostrel::decode_for_playback(cd, 48000, progress, cancel));
    });
    const double same_rate = best_time([&] {
        std::atomic<std::uint32_t> progress{0};
        std::atomic<bool> cancel{false};
        return static_cast<bool>(ostrel::decode_for_playback(cd, 44100, progress, cancel));
    });
    std::printf("decode_for_playback 600 s: 44.1 -> 48 kHz %.3f s, at 44.1 kHz %.3f s\n", playback,
                same_rate);

    std::filesystem::remove_all(dir);
    std::printf("analysis speed ratio vs ffmpeg ebur128: %.2f\n", ffmpeg_total / ours_total);
    return 0;
}
