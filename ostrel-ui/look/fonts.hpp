#pragma once
// The embedded fonts and the families built from them.
#include "window-bridge/gui_fonts.hpp"

namespace ostrel {

// The toolkit's default definitions plus "sg-regular", "sg-medium",
// "sg-bold", "jbm-regular" and "jbm-medium"; the proportional family is
// sg-medium then sg-regular, the monospace family jbm-regular, and the named
// families "sg-bold" and "jbm-medium" hold their one face. The Space Grotesk
// families end with DejaVu Sans for the two glyphs Space Grotesk lacks
// (check mark and pencil).
FontDefinitions fonts_setup();

}  // namespace ostrel
