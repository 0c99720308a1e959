#pragma once
// A text of the card cut to the width the card gives it, with "…", so that
// a tag of any length reaches the renderer as one line's worth of glyphs.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr std::string_view kCardEllipsis = "\u2026";

// No wider text fits in any of the card's rooms: past this many bytes a
// text is cut without its tail ever being looked at.
inline constexpr std::size_t kCardTextMaxBytes = 1024;

// The width in pixels that one code point adds to a line.
using CardAdvance = std::function<double(char32_t)>;

// `text` as it is when its width fits in `room` pixels. Otherwise its
// longest head that fits with "…" after it, without the spaces before the
// "…": cut only between whole characters, never before a combining mark,
// a joiner, a variation selector or an emoji modifier, nor after a joiner,
// and with every byte that is not well-formed UTF-8 made U+FFFD. At most
// kCardTextMaxBytes of `text` are read, whatever its length.
std::string card_text_fit(std::string_view text, double room, const CardAdvance& advance);

// The width of `text`'s first kCardTextMaxBytes, read as card_text_fit
// reads them.
double card_text_width(std::string_view text, const CardAdvance& advance);

}  // namespace ostrel
