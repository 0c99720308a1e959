#pragma once
// The program's mark: 318 x 66 pixels, white, its shape in alpha. It holds
// no letters: the header's label beside it names the program.
#include "window-bridge/textures.hpp"

namespace ostrel {

constexpr std::uint32_t kLogoWidth = 318, kLogoHeight = 66;

// A waveform of rounded bars, mirrored about the middle, across the width.
ColorImage logo_image();

}  // namespace ostrel
