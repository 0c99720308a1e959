#pragma once
// A text cut short to the room it has, so that a long name never pushes
// the items beside it out of reach: as many of its characters as fit, then
// "…". Where a text was cut, its place shows the whole text as a hover text.
#include <string>
#include <string_view>

#include "ostrel-ui/look/paint.hpp"

namespace ostrel {

inline constexpr std::string_view kCutMark = "\u2026";

// `text` when it is at most `width` points wide at `size` in `family`;
// else its longest start that fits with "…" after it, white space before
// the "…" dropped; "…" alone when not even one character fits beside it.
// A character's bytes are kept or dropped together.
std::string cut_to_width(std::string_view text, float width, float size = kBodyTextSize,
                         TextFamily family = TextFamily::Proportional);

}  // namespace ostrel
