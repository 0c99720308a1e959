#pragma once
// Which sample rates the loudness filters serve, and the one text that
// refuses the others: the file road and the live meter say the same.
#include <string>

namespace ostrel {

// At or above kKWeightingLowestRate; a NaN rate is not served.
bool loudness_serves_rate(double sample_rate) noexcept;

// "unsupported sample rate: 100 Hz (the analysis needs at least 8000 Hz)",
// the rate rounded to whole hertz.
std::string unsupported_rate_text(double sample_rate);

}  // namespace ostrel
