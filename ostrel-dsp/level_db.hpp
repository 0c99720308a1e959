#pragma once
// Levels in dB with the program's floor.
#include <algorithm>
#include <cmath>

namespace ostrel {

// The lowest level the program reports. Below it lie only the residues of
// the filters and averages decaying after a signal stops (−183 dB RMS 11 s
// into digital silence), which no reader can use; loudness below it reads as
// no loudness.
inline constexpr double kLevelFloor = -120;

// dB(x) = 20·log10(x), but never below the floor; the floor for x ≤ 0 and
// NaN.
inline double level_db(double x) noexcept {
    return x > 0 ? std::max(20 * std::log10(x), kLevelFloor) : kLevelFloor;
}

// A level that carries a measurement: above the floor (NaN is not).
inline bool above_floor(double db) noexcept { return db > kLevelFloor; }

}  // namespace ostrel
