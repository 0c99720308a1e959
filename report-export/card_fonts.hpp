#pragma once
// The card's faces for the SVG renderer, which finds fonts only through
// fontconfig.
#include <string>

#include "common/result.hpp"

namespace ostrel {

// Registers the bundled Space Grotesk (regular, medium, bold) and JetBrains
// Mono (regular, medium) faces with the current fontconfig configuration.
// The renderer reads the font list once per thread, at its first render,
// so this must run before that; it runs once per process and later calls
// return the first call's result. An error names the face that failed (the
// card then falls back to another face).
Result<Unit, std::string> card_fonts_register();

}  // namespace ostrel
