// Throughput of the stereo meter against libebur128 on the same audio, fed
// in blocks as the audio callback feeds it, on each instruction set this CPU
// runs; the meter after a fade to digital silence; the meter after one
// huge sample, whose block lands far above the rest in the loudness
// histogram; and the spectrum analyser. The last line is the meter's throughput ratio against
// libebur128 on the path the program takes here. A run whose loudness is not
// finite, or whose reference fails, prints no figure.
#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-dsp/denormals.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-dsp/simd_path.hpp"
#include "ostrel-dsp/spectrum.hpp"

namespace {

constexpr double kRate = 48000;
constexpr std::size_t kNoiseFrames = 60 * 48000;
constexpr std::size_t kSilenceFrames = 30 * 48000;
constexpr std::size_t kToneFrames = 5 * 48000;
// libebur128 is fed in blocks of this many frames, as an audio callback would.
constexpr std::size_t kBlock = 960;

// 60 s of seeded stereo noise: the channels apart, as the audio callback has
// them, and interleaved, as libebur128 takes them.
struct Noise {
    std::vector<float> left, right, interleaved;
};

const Noise& noise() {
    static const Noise kNoise = [] {
        std::mt19937_64 rng(1770);
        std::uniform_real_distribution<double> dist(-0.5, 0.5);
        Noise n;
        for (std::size_t i = 0; i < kNoiseFrames; ++i) {
            n.left.push_back(static_cast<float>(dist(rng)));
            n.right.push_back(static_cast<float>(dist(rng)));
            n.interleaved.push_back(n.left.back());
            n.interleaved.push_back(n.right.back());
        }
        return n;
    }();
    return kNoise;
}

void drain(ostrel::MeterEngine& m) {
    while (auto s = ostrel::snapshot_ring_take(m.snapshots)) benchmark::DoNotOptimize(*s);
}

void feed(ostrel::MeterEngine& m, std::span<const float> left, std::span<const float> right) {
    for (std::size_t i = 0; i < left.size(); i += kBlock) {
        const std::size_t n = std::min(kBlock, left.size() - i);
        ostrel::meter_process_block(m, left.subspan(i, n), right.subspan(i, n));
        drain(m);
    }
}

void BM_meter_noise(benchmark::State& state, ostrel::SimdPath path) {
    const Noise& audio = noise();
    ostrel::MeterEngine m = ostrel::meter_new(true, 0, kRate);
    m.simd_path = path;
    for (auto _ : state) {
        ostrel::meter_reset(m, kRate);
        feed(m, audio.left, audio.right);
        benchmark::DoNotOptimize(m.loudness.integrated);
    }
    if (!std::isfinite(m.loudness.integrated))
        state.SkipWithError("the meter's integrated loudness of noise is not finite");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNoiseFrames));
}

// The noise with one finite sample of 1e30 first: the histograms then hold a
// bin some 60 000 bins above the noise's for the whole run.
void BM_meter_noise_after_a_huge_sample(benchmark::State& state) {
    const Noise& audio = noise();
    std::vector<float> left = audio.left;
    left[0] = 1e30f;
    ostrel::MeterEngine m = ostrel::meter_new(true, 0, kRate);
    for (auto _ : state) {
        ostrel::meter_reset(m, kRate);
        feed(m, left, audio.right);
        benchmark::DoNotOptimize(m.loudness.integrated);
    }
    if (!std::isfinite(m.loudness.integrated))
        state.SkipWithError("the integrated loudness after a huge sample is not finite");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNoiseFrames));
}

void BM_ebur128_noise(benchmark::State& state) {
    const Noise& audio = noise();
    const int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                     EBUR128_MODE_TRUE_PEAK;
    for (auto _ : state) {
        ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(kRate), mode);
        if (!st) {
            state.SkipWithError("ebur128_init failed");
            break;
        }
        bool fed = true;
        for (std::size_t i = 0; i < kNoiseFrames; i += kBlock)
            fed &= ebur128_add_frames_float(st, audio.interleaved.data() + 2 * i, kBlock) ==
                   EBUR128_SUCCESS;
        double integrated = 0;
        const bool read = ebur128_loudness_global(st, &integrated) == EBUR128_SUCCESS;
        benchmark::DoNotOptimize(integrated);
        ebur128_destroy(&st);
        if (!fed || !read || !std::isfinite(integrated)) {
            state.SkipWithError("libebur128 did not measure the noise");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNoiseFrames));
}

// A tone, then the 30 s of digital silence that is timed: the filters and
// decays fade towards subnormal numbers there.
void BM_meter_after_fade_to_silence(benchmark::State& state) {
    std::vector<float> tone(kToneFrames);
    for (std::size_t i = 0; i < kToneFrames; ++i)
        tone[i] = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / kRate));
    const std::vector<float> silence(kSilenceFrames, 0.0f);
    ostrel::MeterEngine m = ostrel::meter_new(true, 0, kRate);
    for (auto _ : state) {
        state.PauseTiming();
        ostrel::meter_reset(m, kRate);
        feed(m, tone, tone);
        state.ResumeTiming();
        feed(m, silence, silence);
        benchmark::DoNotOptimize(m.loudness.integrated);
    }
    // The tone's blocks stay in the gated mean through the silence.
    if (!std::isfinite(m.loudness.integrated))
        state.SkipWithError("the integrated loudness after the fade is not finite");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSilenceFrames));
}

// One editor frame's work: the mono, left and right spectra at N = 4096.
void BM_spectrum_three_computes(benchmark::State& state) {
    ostrel::SpectrumAnalyzer a = ostrel::spectrum_new(ostrel::SpectrumConfig{});
    const Noise& audio = noise();
    std::vector<float> out(2048);
    ostrel::spectrum_push(a, std::span(audio.left).first(4096), std::span(audio.right).first(4096));
    for (auto _ : state) {
        for (auto ch : {ostrel::SpectrumChannel::Mono, ostrel::SpectrumChannel::Left,
                        ostrel::SpectrumChannel::Right}) {
            ostrel::spectrum_compute(a, ch, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    if (std::any_of(out.begin(), out.end(), [](float x) { return std::isnan(x); }))
        state.SkipWithError("the spectrum of noise holds NaN");
}

}  // namespace

BENCHMARK(BM_ebur128_noise)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_meter_after_fade_to_silence)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_meter_noise_after_a_huge_sample)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_spectrum_three_computes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    using ostrel::SimdPath;
    using ostrel::bench::measured;
    const SimdPath cpu = ostrel::simd_path_of_cpu();
    ostrel::bench::print_run_context("the meter also on every narrower path");
    const std::vector<SimdPath> paths = ostrel::simd_paths_of_cpu();
    for (const SimdPath p : paths)
        benchmark::RegisterBenchmark(
            (std::string("BM_meter_noise_") + ostrel::simd_path_name(p)).c_str(), BM_meter_noise, p)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2);
    ostrel::flush_denormals_on_this_thread();
    ostrel::bench::CheckedReporter reporter;
    if (!ostrel::bench::run_benchmarks(argc, argv, reporter)) return 1;
    const auto& rates = reporter.rates;
    const auto meter = [&](SimdPath p) {
        return std::string("BM_meter_noise_") + ostrel::simd_path_name(p);
    };
    if (measured(rates, meter(cpu)) && measured(rates, "BM_meter_after_fade_to_silence"))
        std::printf("meter time per frame, silence after a fade vs noise: %.2f\n",
                    rates.at(meter(cpu)) / rates.at("BM_meter_after_fade_to_silence"));
    if (measured(rates, meter(cpu)) && measured(rates, "BM_meter_noise_after_a_huge_sample"))
        std::printf("meter time per frame, noise after one sample of 1e30 vs noise: %.2f\n",
                    rates.at(meter(cpu)) / rates.at("BM_meter_noise_after_a_huge_sample"));
    // The CPU's own path last: it is the one the program runs here.
    for (const SimdPath p : paths) {
        if (!measured(rates, meter(p)) || !measured(rates, "BM_ebur128_noise")) continue;
        const std::string on =
            p == cpu ? "" : std::string(" on the ") + ostrel::simd_path_name(p) + " path";
        std::printf("meter throughput ratio vs libebur128%s: %.2f\n", on.c_str(),
                    rates.at(meter(p)) / rates.at("BM_ebur128_noise"));
    }
    return 0;
}
