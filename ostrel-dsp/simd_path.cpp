/*
 * Picks the AVX2 path when the CPU reports AVX2 support, otherwise the baseline, and names each
 * path.
 */
#include "ostrel-dsp/simd_path.hpp"

namespace ostrel {

SimdPath simd_path_of_cpu() noexcept {
    // A function-local static, so the CPU is queried once and the initialization is thread-safe.
    static const SimdPath kPath =
        __builtin_cpu_supports("avx2") ? SimdPath::Avx2 : SimdPath::Baseline;
    return kPath;
}

std::vector<SimdPath> simd_paths_of_cpu() {
    std::vector<SimdPath> paths = {SimdPath::Baseline};
    if (simd_path_of_cpu() != SimdPath::Baseline) paths.push_back(simd_path_of_cpu());
    return paths;
}

const char* simd_path_name(SimdPath p) noexcept {
    return p == SimdPath::Avx2 ? "AVX2" : "baseline";
}

}  // namespace ostrel
