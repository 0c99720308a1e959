#pragma once
// The program's wordmark: 318 x 66 pixels, white, its shape in alpha.
#include "window-bridge/textures.hpp"

namespace ostrel {

constexpr std::uint32_t kLogoWidth = 318, kLogoHeight = 66;

// A row of five level bars followed by "OSTREL" in Space Grotesk Bold.
ColorImage logo_image();

}  // namespace ostrel
