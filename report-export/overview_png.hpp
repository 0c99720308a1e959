#pragma once
// The Overview card as a PNG image.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ostrel {

// Renders the SVG text at `scale` (the card at 2 gives 1720 x 1200) into an
// 8-bit RGBA PNG with straight alpha, in the card's own faces (registered
// before the first render). Errors: the renderer's text for a document it
// refuses or cannot draw, "pixmap alloc failed" when the scaled size is
// empty or too large for a pixel buffer, or the encoder's text.
Result<std::vector<std::uint8_t>, std::string> render_overview_png(std::string_view svg,
                                                                   float scale);

}  // namespace ostrel
