// File analysis speed and memory on files made here. The speed is compared
// like with like: analyze_file and the reference, FFmpeg's decoder feeding
// libebur128 (integrated loudness, loudness range, true and sample peak),
// both in this process on the same 10-minute 48 kHz 24-bit stereo file as
// WAV, FLAC and MP3, with the floor that Ostrel's own decoding alone sets.
// Also the peak memory of analyze_file on 10 and 60 minutes, and
// decode_for_playback 44.1 -> 48 kHz. A run that fails (a file that does not
// analyse, a loudness that is not finite, a tool that exits non-zero) stops
// the program with no figure for it and a failing status.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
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
#include <utility>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/ffmpeg_ebur128_reference.hpp"
#include "bench/run_context.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/media_source.hpp"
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

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best wall time of the runs so far and the process CPU time of that run.
struct Timing {
    double wall = 1e300;
    double cpu = 0;
};

void time_once(Timing& best, const std::string& what, const std::function<bool()>& work) {
    const double cpu0 = process_cpu_seconds();
    const auto t0 = Clock::now();
    if (!work()) fail(what + " failed");
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = process_cpu_seconds() - cpu0;
    if (wall < best.wall) best = {wall, cpu};
}

// Best wall time of `kRepeats` runs, in seconds.
double best_time(const std::string& what, const std::function<bool()>& work) {
    Timing best;
    for (int i = 0; i < kRepeats; ++i) time_once(best, what, work);
    return best.wall;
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

bool reference(const std::string& path) {
    const auto result = ostrel::bench::ffmpeg_ebur128_analysis(path);
    if (!result) {
        std::fprintf(stderr, "bench_media: %s\n", result.error().c_str());
        return false;
    }
    return std::isfinite(result.value().integrated);
}

// Ostrel's decoding alone: every buffer converted to interleaved floats and
// dropped.
bool decode_only(const std::string& path) {
    auto opened = ostrel::open_media(path);
    if (!opened) {
        std::fprintf(stderr, "bench_media: %s: %s\n", path.c_str(),
                     ostrel::media_error_display(opened.error()).c_str());
        return false;
    }
    std::atomic<bool> cancel{false};
    std::uint64_t frames = 0;
    const auto decoded = ostrel::decode_track(
        *opened.value(), cancel, [&](const ostrel::DecodedBuffer& b) { frames += b.frames; });
    return decoded && frames > 0;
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
          const std::string& rate, const std::vector<std::string>& codec = {}) {
    const std::string input = source + ":r=" + rate + ":d=" + seconds;
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v",  "error", "-y", "-f",
                                     "lavfi",  "-i",       input, "-ac",   "2"};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    if (!run(args)) fail("could not make " + path);
}

void transcode(const std::string& from, const std::string& to,
               const std::vector<std::string>& codec) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", from};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(to);
    if (!run(args)) fail("could not make " + to);
}

}  // namespace

int main() {
    ostrel::bench::print_run_context("decoding through FFmpeg");
    std::string dir = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) fail("cannot make a temporary directory");
    g_dir = dir;
    const std::string wav = dir + "/ten.wav", flac = dir + "/ten.flac", mp3 = dir + "/ten.mp3";
    const std::string hour = dir + "/sixty.flac", cd = dir + "/ten_44k.wav";
    make(wav, "anoisesrc=color=pink:amplitude=0.3", "600", "48000", {"-c:a", "pcm_s24le"});
    transcode(wav, flac, {"-c:a", "flac"});
    transcode(wav, mp3, {"-c:a", "libmp3lame", "-b:a", "320k"});
    make(hour, "sine=frequency=1000", "3600", "48000");
    make(cd, "anoisesrc=color=pink:amplitude=0.3", "600", "44100");

    // Both sides warm and in this process, their runs taking turns.
    double ours_total = 0, reference_total = 0;
    const std::pair<std::string, const char*> files[] = {
        {wav, "WAV 24-bit"}, {flac, "FLAC 24-bit"}, {mp3, "MP3 320 kbit/s of the same"}};
    for (const auto& [file, label] : files) {
        Timing ours, ref, floor;
        for (int i = 0; i < kRepeats; ++i) {
            time_once(ours, "analyze_file " + file, [&] { return analyze(file); });
            time_once(ref, "FFmpeg + libebur128 " + file, [&] { return reference(file); });
            time_once(floor, "Ostrel decoding " + file, [&] { return decode_only(file); });
        }
        ours_total += ours.wall;
        reference_total += ref.wall;
        std::printf(
            "%s, 600 s: analyze_file %.3f s (%.0fx realtime, CPU %.3f s), FFmpeg decoder + "
            "libebur128 %.3f s (CPU %.3f s), Ostrel decoding alone %.3f s; ours / decoding %.2f, "
            "reference / ours %.2f\n",
            label, ours.wall, 600 / ours.wall, ours.cpu, ref.wall, ref.cpu, floor.wall,
            ours.wall / floor.wall, ref.wall / ours.wall);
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
    std::printf(
        "analysis speed ratio vs FFmpeg decoder + libebur128, in process, 24-bit WAV, FLAC and "
        "MP3: %.2f\n",
        reference_total / ours_total);
    return 0;
}
