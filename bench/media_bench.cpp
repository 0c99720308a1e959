// File analysis speed and memory against ffmpeg on files made here: a
// 10-minute 48 kHz stereo file as WAV and FLAC (analyze_file, ffmpeg's
// ebur128 filter with true peak, ffmpeg decoding alone), the peak memory of
// analyze_file on 10 and 60 minutes, and decode_for_playback 44.1 -> 48 kHz.
// A run that fails (a file that does not analyse, a loudness that is not
// finite, an ffmpeg that exits non-zero) stops the program with no figure for
// it and a failing status.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/run_context.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 3;

// The files' directory, removed on every way out.
std::string g_dir;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_media: %s\n", what.c_str());
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
    std::exit(1);
}

// Runs a program without a shell; true when it exits with status 0.
bool run(const std::vector<std::string>& args) {
    const auto pid = ostrel::bench::spawn_program(args, ostrel::bench::environment_with({}));
    if (!pid) {
        std::fprintf(stderr, "bench_media: %s\n", pid.error().c_str());
        return false;
    }
    return ostrel::bench::exited_cleanly(ostrel::bench::wait_for(pid.value()));
}

// Best wall time of `kRepeats` runs, in seconds.
double best_time(const std::string& what, const std::function<bool()>& work) {
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        const auto t0 = Clock::now();
        if (!work()) fail(what + " failed");
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// True when the file analyses to a finite integrated loudness.
bool analyze(const std::string& path) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    const auto result = ostrel::analyze_file(path, progress, cancel);
    if (!result) {
        std::fprintf(stderr, "bench_media: %s: %s\n", path.c_str(),
                     ostrel::media_error_display(result.error()).c_str());
        return false;
    }
    return std::isfinite(result.value().integrated);
}

bool playback(const std::string& path, std::uint32_t rate) {
    std::atomic<std::uint32_t> progress{0};
    std::atomic<bool> cancel{false};
    const auto result = ostrel::decode_for_playback(path, rate, progress, cancel);
    if (!result)
        std::fprintf(stderr, "bench_media: %s: %s\n", path.c_str(),
                     ostrel::media_error_display(result.error()).c_str());
    return static_cast<bool>(result);
}

bool ffmpeg(const std::string& path, bool ebur128) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-i", path};
    if (ebur128) args.insert(args.end(), {"-af", "ebur128=peak=true"});
    args.insert(args.end(), {"-f", "null", "-"});
    return run(args);
}

// Peak resident memory (KiB) of a child process that runs `work`.
long child_peak_kib(const std::string& what, const std::function<bool()>& work) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed for " + what);
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !ostrel::bench::exited_cleanly(status))
        fail(what + " failed (" + ostrel::bench::describe_wait_status(status) + ")");
    return usage.ru_maxrss;
}

void make(const std::string& path, const std::string& source, const std::string& seconds,
          const std::string& rate) {
    if (!run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              source + ":r=" + rate + ":d=" + seconds, "-ac", "2", path}))
        fail("could not make " + path);
}

}  // namespace

int main() {
    ostrel::bench::print_run_context("decoding through FFmpeg");
    std::string dir = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) fail("cannot make a temporary directory");
    g_dir = dir;
    const std::string wav = dir + "/ten.wav", flac = dir + "/ten.flac";
    const std::string hour = dir + "/sixty.flac", cd = dir + "/ten_44k.wav";
    make(wav, "anoisesrc=color=pink:amplitude=0.3", "600", "48000");
    if (!run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, flac}))
        fail("could not make " + flac);
    make(hour, "sine=frequency=1000", "3600", "48000");
    make(cd, "anoisesrc=color=pink:amplitude=0.3", "600", "44100");

    double ours_total = 0, ffmpeg_total = 0;
    for (const std::string& file : {wav, flac}) {
        const double ours = best_time("analyze_file " + file, [&] { return analyze(file); });
        const double reference =
            best_time("ffmpeg ebur128 " + file, [&] { return ffmpeg(file, true); });
        const double decode =
            best_time("ffmpeg decode " + file, [&] { return ffmpeg(file, false); });
        ours_total += ours;
        ffmpeg_total += reference;
        std::printf(
            "%s, 600 s: analyze_file %.3f s (%.0fx realtime), ffmpeg ebur128 %.3f s, "
            "ffmpeg decode only %.3f s; ours / decode only %.2f\n",
            std::filesystem::path(file).extension().c_str(), ours, 600 / ours, reference, decode,
            ours / decode);
    }

    const long base = child_peak_kib("an empty child", [] { return true; });
    const long peak10 = child_peak_kib("analyze_file " + flac, [&] { return analyze(flac); });
    const long peak60 = child_peak_kib("analyze_file " + hour, [&] { return analyze(hour); });
    // Per 100 ms block the analysis keeps about twelve 64-bit values (both
    // channels' sums, the merged series, short-term and gating lists).
    std::printf(
        "analyze_file peak memory above the process: 10 min %ld KiB, 60 min %ld KiB; "
        "growth %ld KiB against about %ld KiB of block series for 50 min\n",
        peak10 - base, peak60 - base, peak60 - peak10, 30000L * 12 * 8 / 1024);

    const double resampled =
        best_time("decode_for_playback at 48 kHz", [&] { return playback(cd, 48000); });
    const double same_rate =
        best_time("decode_for_playback at 44.1 kHz", [&] { return playback(cd, 44100); });
    std::printf("decode_for_playback 600 s: 44.1 -> 48 kHz %.3f s, at 44.1 kHz %.3f s\n", resampled,
                same_rate);

    std::filesystem::remove_all(dir);
    std::printf("analysis speed ratio vs ffmpeg ebur128: %.2f\n", ffmpeg_total / ours_total);
    return 0;
}
