#pragma once
// The instruction sets the per-sample loops are built for. A loop runs on
// the widest path the CPU has through run_on_path: its body is inlined into
// one copy per path, so every path runs the same source. The AVX2 copy does
// not contract multiplies and adds into FMA, so both give the same bits.
#include <cstdint>
#include <vector>

namespace ostrel {

enum class SimdPath : std::uint8_t { Baseline, Avx2 };

// The widest path this CPU runs, found once.
SimdPath simd_path_of_cpu() noexcept;

// Every path this CPU runs, the baseline first and its widest last.
std::vector<SimdPath> simd_paths_of_cpu();

// "baseline" (x86-64's SSE2) or "AVX2", for benchmarks and logs.
const char* simd_path_name(SimdPath p) noexcept;

namespace simd_detail {

template <class Body>
[[gnu::flatten]] void run_baseline(Body& body) {
    body();
}

template <class Body>
[[gnu::target("avx2"), gnu::flatten]] void run_avx2(Body& body) {
    body();
}

}  // namespace simd_detail

// Calls body() built for `p`. Chosen per call rather than through an ifunc,
// which would run before the sanitizers' runtimes are ready.
template <class Body>
void run_on_path(SimdPath p, Body&& body) {
    if (p == SimdPath::Avx2)
        simd_detail::run_avx2(body);
    else
        simd_detail::run_baseline(body);
}

}  // namespace ostrel
