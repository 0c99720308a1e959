// The audio callback's cost per 256-frame stereo block at 48 kHz, as a share
// of the block's real-time duration, beside libebur128 metering the same
// block; then the whole standalone process's CPU use over 30 s on the dummy
// backend, with its window open under a private Xvfb, beside libebur128
// metering 30 s of audio offline. The last line is process_block's CPU time
// over libebur128's on the same blocks. A failed run prints no figure and
// makes the program exit non-zero.
#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/checked_reporter.hpp"
#include "bench/child_process.hpp"
#include "bench/run_context.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/temp_home.hpp"

namespace {

using ostrel::Err;
using ostrel::Result;
namespace bench = ostrel::bench;

constexpr std::uint32_t kBlock = 256;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = kBlock / kRate;
constexpr int kReferenceMode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                               EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK |
                               EBUR128_MODE_HISTOGRAM;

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
        if (rig.run(t) != ostrel::fw::ProcessStatus::Normal) {
            state.SkipWithError("process_block reported an error");
            break;
        }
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
    ebur128_state* st = ebur128_init(2, 48000, kReferenceMode);
    if (!st) {
        state.SkipWithError("ebur128_init failed");
        return;
    }
    const auto l = tone(kBlock, 0.0), r = tone(kBlock, 0.5);
    std::vector<float> inter(2 * kBlock);
    for (std::uint32_t i = 0; i < kBlock; ++i) {
        inter[2 * i] = l[i];
        inter[2 * i + 1] = r[i];
    }
    for (auto _ : state) {
        if (ebur128_add_frames_float(st, inter.data(), kBlock) != EBUR128_SUCCESS) {
            state.SkipWithError("libebur128 refused a block");
            break;
        }
        benchmark::ClobberMemory();
    }
    report_share(state);
    ebur128_destroy(&st);
}
BENCHMARK(BM_libebur128_block);

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// CPU seconds the program uses over `seconds` from its start. Fails when it
// cannot start, ends before the span is over, or does not exit cleanly when
// asked to; what it wrote to standard error comes with the failure.
Result<double, std::string> program_cpu(const std::string& home, double seconds) {
    auto x = bench::start_xvfb();
    if (!x) return Err{x.error()};
    const std::string log = home + "/stderr.txt";
    auto app = bench::spawn_program(
        {OSTREL_BIN, "--backend", "dummy", "--period-size", "256"},
        bench::environment_with({"DISPLAY=" + x.value().display, "HOME=" + home,
                                 "XDG_CONFIG_HOME=" + home, "OSTREL_NO_UPDATE_CHECK=1",
                                 "LIBGL_ALWAYS_SOFTWARE=1"}),
        log);
    if (!app) {
        bench::terminate(x.value().pid);
        return Err{app.error()};
    }
    const pid_t pid = app.value();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::optional<int> early = bench::ended(pid);
    Result<double, std::string> cpu =
        early ? Result<double, std::string>(Err{std::string("the program ended early")})
              : bench::process_cpu_seconds(pid);
    const int status = early ? *early : bench::terminate(pid);
    bench::terminate(x.value().pid);
    if (!bench::exited_cleanly(status) || !cpu) {
        return Err{(cpu ? std::string("the program failed") : cpu.error()) + " (" +
                   bench::describe_wait_status(status) + "); its standard error:\n" +
                   bench::file_tail(log)};
    }
    return cpu;
}

// libebur128 metering `seconds` of stereo audio offline, in thread CPU seconds.
Result<double, std::string> reference_cpu(double seconds) {
    ebur128_state* st = ebur128_init(2, 48000, kReferenceMode);
    if (!st) return Err{std::string("ebur128_init failed")};
    const auto l = tone(4800, 0.0);
    std::vector<float> inter(2 * 4800);
    for (std::size_t i = 0; i < 4800; ++i) inter[2 * i] = inter[2 * i + 1] = l[i];
    bool fed = true;
    const double t0 = thread_cpu_seconds();
    for (double done = 0; done < seconds; done += 0.1)
        fed &= ebur128_add_frames_float(st, inter.data(), 4800) == EBUR128_SUCCESS;
    const double ref = thread_cpu_seconds() - t0;
    ebur128_destroy(&st);
    if (!fed) return Err{std::string("libebur128 refused a block")};
    return ref;
}

bool whole_process(double seconds) {
    char home_templ[] = "/tmp/ostrel-bench-XXXXXX";
    if (!mkdtemp(home_templ)) {
        std::perror("bench_plugin: whole process: mkdtemp");
        return false;
    }
    const std::string home = home_templ;
    const auto cpu = program_cpu(home, seconds);
    std::filesystem::remove_all(home);
    if (!cpu) {
        std::fprintf(stderr, "bench_plugin: whole process: %s\n", cpu.error().c_str());
        return false;
    }
    const auto ref = reference_cpu(seconds);
    if (!ref) {
        std::fprintf(stderr, "bench_plugin: whole process reference: %s\n", ref.error().c_str());
        return false;
    }
    std::printf(
        "whole process, dummy backend, window open, %.0f s: %.3f s CPU = %.3f %% of one core\n",
        seconds, cpu.value(), 100.0 * cpu.value() / seconds);
    std::printf("reference, libebur128 metering %.0f s of stereo offline: %.3f s CPU = %.3f %%\n",
                seconds, ref.value(), 100.0 * ref.value() / seconds);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::print_run_context("the window through Mesa's software renderer");
    bench::CheckedReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;
    const char* secs = std::getenv("OSTREL_BENCH_PROCESS_SECONDS");
    const double seconds = secs ? std::atof(secs) : 30.0;
    if (!std::isfinite(seconds) || seconds <= 0) {
        std::fprintf(stderr,
                     "bench_plugin: OSTREL_BENCH_PROCESS_SECONDS is not a positive number\n");
        return 1;
    }
    if (!whole_process(seconds)) return 1;
    const auto& t = reporter.cpu_times;
    if (bench::measured(t, "BM_process_block") && bench::measured(t, "BM_libebur128_block"))
        std::printf("process_block vs libebur128 on the same 256-frame blocks, CPU time: %.2f\n",
                    t.at("BM_process_block") / t.at("BM_libebur128_block"));
    return 0;
}
