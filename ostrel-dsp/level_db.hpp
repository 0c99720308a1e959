#pragma once
// Levels in dB with the program's floor.
#include <cmath>

namespace ostrel {

// dB(x) = 20·log10(x) for x > 0, else −120 (also for NaN).
inline double level_db(double x) noexcept { return x > 0 ? 20 * std::log10(x) : -120.0; }

}  // namespace ostrel
