// The audio callback's cost per 256-frame stereo block at 48 kHz, as a share
// of the block's real-time duration, beside libebur128 metering the same
// block; then the whole standalone process's CPU use over
// OSTREL_BENCH_PROCESS_SECONDS (default 30) from its start, on the dummy
// backend with 256-frame periods and its window open under a private Xvfb,
// beside the windowed reference program (bench/window_reference.cpp) under
// its own Xvfb for as long: the toolkit's demo window painted at the pace of
// Ostrel's window while libebur128 meters silence in 256-frame blocks in
// real time. The two processes run one after the other. The closing lines
// are process_block's CPU time over libebur128's on the same blocks, then
// the whole process's over the reference's. A failed run prints no figure
// and makes the program exit non-zero.
#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/checked_reporter.hpp"
#include "bench/child_process.hpp"
#include "bench/reference_meter_mode.hpp"
#include "bench/run_context.hpp"
#include "bench/windowed_program.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/temp_home.hpp"

namespace {

using ostrel::Err;
using ostrel::Result;
namespace bench = ostrel::bench;

constexpr std::uint32_t kBlock = 256;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = kBlock / kRate;
using bench::kReferenceMode;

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

// CPU seconds the program uses over `seconds` from its start, with its
// window open. Fails when it cannot start, ends before the span is over,
// has not painted (where that is watched), or does not exit cleanly when
// asked to; what it wrote to standard error comes with the failure.
Result<double, std::string> cpu_over(const bench::WindowedProgram& p, double seconds) {
    auto run = bench::start_windowed(p);
    if (!run) return Err{run.error()};
    std::this_thread::sleep_until(run.value().started +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds)));
    const auto cpu = bench::process_cpu_seconds(run.value().pid);
    const auto running = bench::check_running(run.value());
    const auto stopped = bench::stop_windowed(run.value());
    if (!running) return Err{running.error()};
    if (!stopped) return Err{stopped.error()};
    return cpu;
}

struct WholeProcess {
    double ostrel_s, reference_s;
};

// Ostrel on the dummy backend, then the windowed reference, each over
// `seconds`. Ostrel's frames are not watched: the text dump would add to
// its cost, and a window that cannot paint ends the program.
Result<WholeProcess, std::string> whole_process(double seconds) {
    char home_templ[] = "/tmp/ostrel-bench-XXXXXX";
    if (!mkdtemp(home_templ)) return Err{std::string("mkdtemp: ") + std::strerror(errno)};
    const std::string home = home_templ;
    const auto [width, height] = ostrel::kEditorDefaultSize;
    const auto cpu =
        cpu_over(bench::ostrel_windowed(OSTREL_BIN, home,
                                        {"--backend", "dummy", "--period-size", "256"}, false),
                 seconds);
    const auto ref = cpu ? cpu_over(bench::reference_windowed(WINDOW_REFERENCE_BIN, home,
                                                              int(width), int(height)),
                                    seconds)
                         : Result<double, std::string>(Err{std::string("not run")});
    std::filesystem::remove_all(home);
    if (!cpu) return Err{cpu.error()};
    if (!ref) return Err{ref.error()};
    if (!(ref.value() > 0)) return Err{std::string("the reference read as using no CPU time")};
    return WholeProcess{cpu.value(), ref.value()};
}

void print_whole_process(const WholeProcess& w, double seconds) {
    std::printf(
        "whole process, dummy backend, window open, %.0f s: %.3f s CPU = %.3f %% of one core\n",
        seconds, w.ostrel_s, 100.0 * w.ostrel_s / seconds);
    std::printf(
        "windowed reference (the toolkit's demo window through its own SDL2 and OpenGL ES 3 "
        "backends at the same pace; libebur128 metering silence in real time), %.0f s: "
        "%.3f s CPU = %.3f %% of one core\n",
        seconds, w.reference_s, 100.0 * w.reference_s / seconds);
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
    const auto whole = whole_process(seconds);
    if (!whole) {
        std::fprintf(stderr, "bench_plugin: whole process: %s\n", whole.error().c_str());
        return 1;
    }
    print_whole_process(whole.value(), seconds);
    const auto& t = reporter.cpu_times;
    if (bench::measured(t, "BM_process_block") && bench::measured(t, "BM_libebur128_block"))
        std::printf("process_block vs libebur128 on the same 256-frame blocks, CPU time: %.2f\n",
                    t.at("BM_process_block") / t.at("BM_libebur128_block"));
    std::printf("whole process vs the windowed reference, CPU time: %.2f\n",
                whole.value().ostrel_s / whole.value().reference_s);
    return 0;
}
