/*
 * Keeps the last N stereo pairs in two rings and, on request, turns one channel combination of
 * them into smoothed dB magnitudes with a real-to-complex FFT. spectrum_new checks N and builds
 * the window, the FFT buffers and the plan once, binding the plan to those buffers. spectrum_push
 * only writes into the rings. spectrum_compute reads the rings oldest first into the windowed
 * input, runs the plan, and blends each bin into that channel's own smoothed state. Every plan
 * creation and destruction holds one process-wide mutex.
 */
#include "ostrel-dsp/spectrum.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "common/fatal.hpp"

namespace ostrel {

struct FftwPlan {
    fftwf_plan plan;
};

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The FFT library's planner is not thread-safe.
std::mutex& planner_mutex() {
    // A function-local static, built on first use and shared by every analyzer in the process.
    static std::mutex m;
    return m;
}

// The n >= 32 bound also rules out 0. A power of two is required by the & (n - 1) wrap in
// spectrum_compute.
bool allowed_size(std::uint64_t n) noexcept { return n >= 32 && n <= 32768 && (n & (n - 1)) == 0; }

std::vector<float> make_window(WindowKind kind, std::size_t n) {
    std::vector<float> w(n);
    const double nd = static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        // Hann divides by n - 1, so both ends sit at 0. Blackman divides by n, so index 0 is 0.42
        // - 0.5 + 0.08 = 0 but the last value is not. The Blackman mean over n points is 0.42,
        // which sets the bin 0 level of a constant input.
        const double v = kind == WindowKind::Hann ? 0.5 - 0.5 * std::cos(kTwoPi * x / (nd - 1))
                                                  : 0.42 - 0.5 * std::cos(kTwoPi * x / nd) +
                                                        0.08 * std::cos(2 * kTwoPi * x / nd);
        w[i] = static_cast<float>(v);
    }
    return w;
}

std::shared_ptr<FftwPlan> make_plan(std::size_t n, float* in, fftwf_complex* out) {
    std::lock_guard lock(planner_mutex());
    fftwf_plan p = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    if (p == nullptr) fatal("fft plan creation failed");
    // Destruction takes the same lock as creation, so freeing a plan on one thread cannot overlap
    // planning on another.
    return std::shared_ptr<FftwPlan>(new FftwPlan{p}, [](FftwPlan* fp) {
        std::lock_guard inner(planner_mutex());
        fftwf_destroy_plan(fp->plan);
        delete fp;
    });
}

// Mono and Mid both fall through to the mean. Side is half the difference, so l = 1, r = 1 gives 1
// for Mono and 0 for Side.
float analysed_sample(SpectrumChannel channel, float l, float r) noexcept {
    switch (channel) {
        case SpectrumChannel::Left:
            return l;
        case SpectrumChannel::Right:
            return r;
        case SpectrumChannel::Side:
            return (l - r) * 0.5f;
        case SpectrumChannel::Mono:
        case SpectrumChannel::Mid:
            break;
    }
    return (l + r) * 0.5f;
}

}  // namespace

void FftwFree::operator()(void* p) const noexcept { fftwf_free(p); }

SpectrumAnalyzer spectrum_new(SpectrumConfig cfg) {
    if (!allowed_size(cfg.fft_size)) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "fft_size must be a power of two within 32 to 32768, got %llu",
                      static_cast<unsigned long long>(cfg.fft_size));
        fatal(message);
    }
    const std::size_t n = cfg.fft_size;
    SpectrumAnalyzer a;
    a.window = make_window(cfg.window, n);
    a.fft_input.reset(fftwf_alloc_real(n));
    a.fft_output.reset(fftwf_alloc_complex(n / 2 + 1));
    if (!a.fft_input || !a.fft_output) fatal("out of memory for the fft buffers");
    std::fill_n(a.fft_input.get(), n, 0.0f);
    a.plan = make_plan(n, a.fft_input.get(), a.fft_output.get());
    a.ring_left.assign(n, 0.0f);
    a.ring_right.assign(n, 0.0f);
    // There is one smoothed state per SpectrumChannel value, each starting at 0, so the first
    // compute of a channel yields (1 - smoothing) times the magnitude.
    for (std::vector<float>& s : a.smoothed) s.assign(n / 2, 0.0f);
    a.write_pos = 0;
    a.cfg = cfg;
    return a;
}

void spectrum_push(SpectrumAnalyzer& a, std::span<const float> left,
                   std::span<const float> right) noexcept {
    const std::size_t pairs = std::min(left.size(), right.size());
    const std::size_t n = a.ring_left.size();
    for (std::size_t j = 0; j < pairs; ++j) {
        a.ring_left[a.write_pos] = left[j];
        a.ring_right[a.write_pos] = right[j];
        a.write_pos = (a.write_pos + 1) % n;
    }
}

void spectrum_compute(SpectrumAnalyzer& a, SpectrumChannel channel, std::span<float> out) noexcept {
    const std::size_t n = a.ring_left.size();
    if (out.size() != n / 2) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "assertion `left == right` failed: spectrum output length (left: %zu, "
                      "right: %zu)",
                      out.size(), n / 2);
        fatal(message);
    }
    float* input = a.fft_input.get();
    for (std::size_t i = 0; i < n; ++i) {
        // Starting at write_pos puts the oldest pair at i = 0, and the mask equals % n because N
        // is a power of two. For example, with N = 128 after 173 pushes, write_pos is 45, so
        // input[0] comes from slot 45.
        const std::size_t j = (a.write_pos + i) & (n - 1);
        input[i] = analysed_sample(channel, a.ring_left[j], a.ring_right[j]) * a.window[i];
    }
    fftwf_execute_dft_r2c(a.plan->plan, input, a.fft_output.get());

    const float h = a.cfg.smoothing;
    const float inv_n = 1.0f / static_cast<float>(n);
    std::vector<float>& s = a.smoothed[static_cast<std::size_t>(channel)];
    const auto* bins = a.fft_output.get();
    for (std::size_t k = 0; k < n / 2; ++k) {
        // Scaling is by 1/N only, so a constant 1 under the Blackman window reads 0.42 in bin 0,
        // about -7.54 dB.
        const float m = std::hypot(bins[k][0], bins[k][1]) * inv_n;
        // A state that a NaN or infinite sample broke restarts from the new
        // magnitude, so the bin recovers once the sample has left the ring.
        s[k] = std::isfinite(s[k]) ? s[k] * h + m * (1 - h) : m;
        // With smoothing 0.8 and a steady 0.42, s runs 0.084, 0.1512, 0.20496. A NaN state fails s
        // > 0 and prints as -inf instead of NaN.
        out[k] = s[k] > 0 ? 20 * std::log10(s[k]) : -std::numeric_limits<float>::infinity();
    }
}

}  // namespace ostrel
