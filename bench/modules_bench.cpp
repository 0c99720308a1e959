// CPU time of modules_update per editor frame with 0, 720 (15 ms at 48 kHz),
// 4096 and 65,536 frames (the whole sample ring after a stall), against a
// reference in the same run: spectrum_push of the same frames and the three
// spectrum_compute calls an update makes, each repetition interleaved with
// the others and the best one taken, so that the machine's other work does
// not land on one side alone. The last line is the ratio at 720.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-dsp/spectrum.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"

namespace {

constexpr std::size_t kMaxFrames = 65536;
constexpr std::int64_t kTypicalFrames = 720;

// A 1 kHz tone in seeded noise, stereo.
const std::vector<ostrel::StereoFrame>& audio() {
    static const std::vector<ostrel::StereoFrame> kFrames = [] {
        std::mt19937 rng(3101);
        std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
        std::vector<ostrel::StereoFrame> f(kMaxFrames);
        for (std::size_t i = 0; i < f.size(); ++i) {
            const float tone = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 *
                                                                  static_cast<double>(i) / 48000));
            f[i] = {tone + noise(rng), 0.5f * tone + noise(rng)};
        }
        return f;
    }();
    return kFrames;
}

std::span<const ostrel::StereoFrame> first_frames(std::int64_t n) {
    return std::span(audio()).first(static_cast<std::size_t>(n));
}

void BM_modules_update(benchmark::State& state) {
    auto s = std::make_unique<ostrel::ModulesState>(ostrel::modules_state_new());
    ostrel::MeterSnapshot snapshot = ostrel::initial_meter_snapshot();
    snapshot.short_term = -18;
    // Fill the analyser's rings first, so that no update works on silence.
    ostrel::modules_update(*s, first_frames(4096), snapshot, false, 48000, 0);
    const auto frames = first_frames(state.range(0));
    for (auto _ : state) {
        ostrel::modules_update(*s, frames, snapshot, false, 48000, 0);
        // The panels drain these every frame; left alone they stay at their caps.
        s->pending_columns.clear();
        s->pending_rows.clear();
        benchmark::DoNotOptimize(s->bands.data());
    }
}

void BM_spectrum_reference(benchmark::State& state) {
    ostrel::SpectrumAnalyzer a = ostrel::spectrum_new(ostrel::SpectrumConfig{});
    std::vector<float> left(kMaxFrames), right(kMaxFrames), out(ostrel::kSpectrumBins);
    for (std::size_t i = 0; i < kMaxFrames; ++i) {
        left[i] = audio()[i][0];
        right[i] = audio()[i][1];
    }
    ostrel::spectrum_push(a, std::span(left).first(4096), std::span(right).first(4096));
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        ostrel::spectrum_push(a, std::span(left).first(n), std::span(right).first(n));
        for (auto ch : {ostrel::SpectrumChannel::Mono, ostrel::SpectrumChannel::Left,
                        ostrel::SpectrumChannel::Right}) {
            ostrel::spectrum_compute(a, ch, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void frame_counts(benchmark::internal::Benchmark* b) {
    for (std::int64_t n : {std::int64_t{0}, kTypicalFrames, std::int64_t{4096},
                           static_cast<std::int64_t>(kMaxFrames)})
        b->Arg(n);
}

}  // namespace

BENCHMARK(BM_modules_update)->Apply(frame_counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_spectrum_reference)->Apply(frame_counts)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    ostrel::bench::print_run_context("the spectra through FFTW, which picks its own");
    ostrel::bench::CheckedReporter reporter;
    if (!ostrel::bench::run_benchmarks(argc, argv, reporter)) return 1;
    // Only the frame counts both sides measured get a ratio.
    const auto print_ratio = [&](std::int64_t n) {
        const std::string ours = "BM_modules_update/" + std::to_string(n);
        const std::string reference = "BM_spectrum_reference/" + std::to_string(n);
        if (!ostrel::bench::measured(reporter.cpu_times, ours) ||
            !ostrel::bench::measured(reporter.cpu_times, reference))
            return;
        std::printf("modules_update vs spectrum push + three computes, %lld frames: %.2f\n",
                    static_cast<long long>(n),
                    reporter.cpu_times.at(ours) / reporter.cpu_times.at(reference));
    };
    for (std::int64_t n :
         {std::int64_t{0}, std::int64_t{4096}, static_cast<std::int64_t>(kMaxFrames)})
        print_ratio(n);
    print_ratio(kTypicalFrames);
    return 0;
}
