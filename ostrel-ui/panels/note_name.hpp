#pragma once
// The equal-tempered note nearest to a frequency, A4 = 440 Hz, as the
// Spectrum Bars readout names it: "A4", "C#3", or "—" below 16 Hz and where
// no note number results (NaN, below C−1).
#include <string>

namespace ostrel {

std::string note_name(float hz);

}  // namespace ostrel
