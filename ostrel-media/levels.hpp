#pragma once
// Levels in dB with the program's floor, and loudness from mean energy.
#include <cmath>
#include <limits>

namespace ostrel {

// 20 · log10(x) when x > 0, else -120 (also for NaN).
inline double level_db(double x) { return x > 0 ? 20.0 * std::log10(x) : -120.0; }

// BS.1770 loudness (LUFS) of a mean K-weighted energy; -inf unless positive.
inline double loudness_of_energy(double mean) {
    return mean > 0 ? 10.0 * std::log10(mean) - 0.691 : -std::numeric_limits<double>::infinity();
}

}  // namespace ostrel
