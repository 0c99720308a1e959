// The audio callback's cost per 256-frame stereo block at 48 kHz, as a share
// of the block's real-time duration, beside libebur128 metering the same
// block; then the whole standalone process's CPU use over 30 s on the dummy
// backend beside libebur128 metering 30 s of audio offline.
#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/temp_home.hpp"

extern char** environ;

namespace {

constexpr std::uint32_t kBlock = 256;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = kBlock / kRate;

std::vector<float> tone(std::size_t n, double phase0) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0.3f * static_cast<float>(std::sin(phase0 + 2.0 * M_PI * 997.0 * i / kRate));
    return v;
}

void report_share(benchmark::State& state) {
    // Time per block over the block's duration, in per cent.
    state.counters["realtime_share_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_process_block(benchmark::State& state) {
    ostrel::test::TempHome home;
    ostrel::test::Rig rig;
    rig.shape(2, true, kBlock);
    rig.main[0] = tone(kBlock, 0.0);
    rig.main[1] = tone(kBlock, 0.5);
    rig.main_spans = {rig.main[0], rig.main[1]};
    ostrel::fw::Transport t;
    t.playing = true;
    t.pos_samples = 0;
    for (auto _ : state) {
        rig.run(t);
        benchmark::ClobberMemory();
        if (state.iterations() % 64 == 0) {
            state.PauseTiming();
            rig.drain_ring();  // the editor's side, outside the timing
            state.ResumeTiming();
        }
    }
    report_share(state);
}
BENCHMARK(BM_process_block);

void BM_libebur128_block(benchmark::State& state) {
    ebur128_state* st = ebur128_init(2, 48000,
                                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I |
                                         EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK |
                                         EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM);
    const auto l = tone(kBlock, 0.0), r = tone(kBlock, 0.5);
    std::vector<float> inter(2 * kBlock);
    for (std::uint32_t i = 0; i < kBlock; ++i) {
        inter[2 * i] = l[i];
        inter[2 * i + 1] = r[i];
    }
    for (auto _ : state) {
        ebur128_add_frames_float(st, inter.data(), kBlock);
        benchmark::ClobberMemory();
    }
    report_share(state);
    ebur128_destroy(&st);
}
BENCHMARK(BM_libebur128_block);

double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // Fields after the command name in parentheses; utime and stime are the
    // 12th and 13th of those.
    std::size_t pos = line.rfind(')') + 2;
    unsigned long long utime = 0, stime = 0;
    std::string field;
    for (int i = 0; i < 13; ++i) {
        const std::size_t next = line.find(' ', pos);
        field = line.substr(pos, next - pos);
        if (i == 11) utime = std::stoull(field);
        if (i == 12) stime = std::stoull(field);
        pos = next + 1;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void whole_process(double seconds) {
    char home_templ[] = "/tmp/ostrel-bench-XXXXXX";
    const std::string home = mkdtemp(home_templ);
    setenv("HOME", home.c_str(), 1);
    setenv("OSTREL_NO_UPDATE_CHECK", "1", 1);
    char arg0[] = OSTREL_BIN, a1[] = "--backend", a2[] = "dummy", a3[] = "--period-size",
         a4[] = "256";
    char* argv[] = {arg0, a1, a2, a3, a4, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, OSTREL_BIN, nullptr, nullptr, argv, environ) != 0) {
        std::printf("whole process: could not start %s\n", OSTREL_BIN);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = process_cpu_seconds(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    // Reference: libebur128 metering the same span of stereo audio offline.
    ebur128_state* st = ebur128_init(2, 48000,
                                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I |
                                         EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK |
                                         EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM);
    const auto l = tone(4800, 0.0);
    std::vector<float> inter(2 * 4800);
    for (std::size_t i = 0; i < 4800; ++i) inter[2 * i] = inter[2 * i + 1] = l[i];
    const double t0 = thread_cpu_seconds();
    for (double done = 0; done < seconds; done += 0.1)
        ebur128_add_frames_float(st, inter.data(), 4800);
    const double ref = thread_cpu_seconds() - t0;
    ebur128_destroy(&st);
    std::filesystem::remove_all(home);

    std::printf(
        "whole process, dummy backend, %.0f s: %.3f s CPU = %.3f %% of one core "
        "(exit status %d)\n",
        seconds, cpu, 100.0 * cpu / seconds, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("reference, libebur128 metering %.0f s of stereo offline: %.3f s CPU = %.3f %%\n",
                seconds, ref, 100.0 * ref / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* secs = std::getenv("OSTREL_BENCH_PROCESS_SECONDS");
    whole_process(secs ? std::atof(secs) : 30.0);
    return 0;
}
