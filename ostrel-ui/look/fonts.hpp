#pragma once
// The embedded fonts and the families built from them.
#include "window-bridge/gui_fonts.hpp"

namespace ostrel {

// The toolkit's default definitions plus "sg-regular", "sg-medium",
// "sg-bold", "jbm-regular" and "jbm-medium"; the proportional family is
// sg-medium then sg-regular, the monospace family jbm-regular, and the named
// families "sg-bold" and "jbm-medium" hold their one face. Every family
// falls back to DejaVu Sans: for the check mark and the pencil, which Space
// Grotesk lacks, the replacement glyph, and the letters of the scripts the
// program's faces do not have (Greek, Cyrillic, Hebrew, Arabic and more),
// with the joined forms of the Arabic, Persian and Urdu letters that
// visual_order draws.
FontDefinitions fonts_setup();

}  // namespace ostrel
