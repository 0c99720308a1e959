#pragma once
// Levels in dB with the program's floor (the meter's own `level_db`), and
// loudness from mean energy.
#include <cmath>
#include <limits>

#include "ostrel-dsp/level_db.hpp"

namespace ostrel {

// BS.1770 loudness (LUFS) of a mean K-weighted energy; -inf unless positive.
inline double loudness_of_energy(double mean) {
    return mean > 0 ? 10.0 * std::log10(mean) - 0.691 : -std::numeric_limits<double>::infinity();
}

}  // namespace ostrel
