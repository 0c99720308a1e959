#pragma once
// One (left, right) pair of 32-bit float samples: the unit of the decoded
// playback buffer and of the audio callback's sample ring.
#include <array>

namespace ostrel {

using StereoFrame = std::array<float, 2>;

}  // namespace ostrel
