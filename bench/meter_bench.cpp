// Throughput of the stereo meter against libebur128 on the same audio, the
// meter after a fade to digital silence, and the spectrum analyser. The last
// line is the meter's throughput ratio against libebur128.
#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ostrel-dsp/denormals.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-dsp/spectrum.hpp"

namespace {

constexpr double k_rate = 48000;
constexpr std::size_t k_noise_frames = 60 * 48000;
constexpr std::size_t k_silence_frames = 30 * 48000;
constexpr std::size_t k_tone_frames = 5 * 48000;
// libebur128 is fed in blocks of this many frames, as an audio callback would.
constexpr std::size_t k_block = 960;

// 60 s of seeded stereo noise, interleaved.
const std::vector<double>& noise() {
    static const std::vector<double> buffer = [] {
        std::mt19937_64 rng(1770);
        std::uniform_real_distribution<double> dist(-0.5, 0.5);
        std::vector<double> b(2 * k_noise_frames);
        for (double& x : b) x = dist(rng);
        return b;
    }();
    return buffer;
}

void drain(ostrel::MeterEngine& m) {
    while (auto s = ostrel::snapshot_ring_take(m.snapshots)) benchmark::DoNotOptimize(*s);
}

void feed(ostrel::MeterEngine& m, const double* interleaved, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        ostrel::meter_process_frame(m, interleaved[2 * i], interleaved[2 * i + 1]);
        if (i % k_block == k_block - 1) drain(m);
    }
    drain(m);
}

void BM_meter_noise(benchmark::State& state) {
    const std::vector<double>& audio = noise();
    ostrel::MeterEngine m = ostrel::meter_new(true, 0, k_rate);
    for (auto _ : state) {
        ostrel::meter_reset(m, k_rate);
        feed(m, audio.data(), k_noise_frames);
        benchmark::DoNotOptimize(m.loudness.integrated);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * k_noise_frames));
}

void BM_ebur128_noise(benchmark::State& state) {
    const std::vector<double>& audio = noise();
    const int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                     EBUR128_MODE_TRUE_PEAK;
    for (auto _ : state) {
        ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(k_rate), mode);
        for (std::size_t i = 0; i < k_noise_frames; i += k_block)
            ebur128_add_frames_double(st, audio.data() + 2 * i, k_block);
        double integrated = 0;
        ebur128_loudness_global(st, &integrated);
        benchmark::DoNotOptimize(integrated);
        ebur128_destroy(&st);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * k_noise_frames));
}

// A tone, then the 30 s of digital silence that is timed: the filters and
// decays fade towards subnormal numbers there.
void BM_meter_after_fade_to_silence(benchmark::State& state) {
    std::vector<double> tone(2 * k_tone_frames);
    for (std::size_t i = 0; i < k_tone_frames; ++i)
        tone[2 * i] = tone[2 * i + 1] =
            0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / k_rate);
    const std::vector<double> silence(2 * k_silence_frames, 0.0);
    ostrel::MeterEngine m = ostrel::meter_new(true, 0, k_rate);
    for (auto _ : state) {
        state.PauseTiming();
        ostrel::meter_reset(m, k_rate);
        feed(m, tone.data(), k_tone_frames);
        state.ResumeTiming();
        feed(m, silence.data(), k_silence_frames);
        benchmark::DoNotOptimize(m.loudness.integrated);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * k_silence_frames));
}

// One editor frame's work: the mono, left and right spectra at N = 4096.
void BM_spectrum_three_computes(benchmark::State& state) {
    ostrel::SpectrumAnalyzer a = ostrel::spectrum_new(ostrel::SpectrumConfig{});
    const std::vector<double>& audio = noise();
    std::vector<float> left(4096), right(4096), out(2048);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(audio[2 * i]);
        right[i] = static_cast<float>(audio[2 * i + 1]);
    }
    ostrel::spectrum_push(a, left, right);
    for (auto _ : state) {
        for (auto ch : {ostrel::SpectrumChannel::Mono, ostrel::SpectrumChannel::Left,
                        ostrel::SpectrumChannel::Right}) {
            ostrel::spectrum_compute(a, ch, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// Keeps each benchmark's best frames per second for the closing lines.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rates;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (r.run_type == Run::RT_Aggregate || it == r.counters.end()) continue;
            // The name carries the run's arguments after a '/'.
            const std::string name = r.benchmark_name();
            double& best = rates[name.substr(0, name.find('/'))];
            best = std::max(best, it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_meter_noise)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ebur128_noise)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_meter_after_fade_to_silence)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_spectrum_three_computes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    ostrel::flush_denormals_on_this_thread();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double meter = reporter.rates["BM_meter_noise"];
    const double reference = reporter.rates["BM_ebur128_noise"];
    const double silence = reporter.rates["BM_meter_after_fade_to_silence"];
    if (meter > 0 && silence > 0)
        std::printf("meter time per frame, silence after a fade vs noise: %.2f\n", meter / silence);
    std::printf("meter throughput ratio vs libebur128: %.2f\n",
                reference > 0 ? meter / reference : 0.0);
    return 0;
}
