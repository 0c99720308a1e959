#pragma once
// Right-to-left scripts (Hebrew, Arabic and the others) as they are drawn.
// Texts are stored, compared, edited and written in logical order, the order
// they were typed in; the toolkit draws a text glyph by glyph from left to
// right, so every text it draws passes through visual_order first. Nothing
// else in the program reorders a text.
#include <string>
#include <string_view>

namespace ostrel {

// Whether `text` (UTF-8) holds a right-to-left letter or a right-to-left
// embedding, override or isolate. Bytes below 0x80 are passed over without
// decoding, so a pure ASCII text costs one look at each byte.
bool has_right_to_left(std::string_view text);

// `text` in the order its glyphs go from left to right: the Unicode
// bidirectional algorithm with the direction of the text's first strong
// letter (left to right when it has none), mirrored brackets in right-to-left
// runs, Arabic letters in their joined presentation forms and lam-alef
// ligatures, and the invisible direction and joining controls left out. A
// text without right-to-left letters is returned as it is, without a copy;
// otherwise the result is written to `storage` and the view is of it.
// Each line of a text of several is ordered on its own, with its own
// direction. Invalid UTF-8 in such a text becomes U+FFFD.
std::string_view visual_order(std::string_view text, std::string& storage);

// `text` between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE when it
// has right-to-left letters, else as it is. For a user's text in a document
// whose renderer reorders by itself (an SVG): the text then takes the
// direction of its own first letter, as visual_order gives it, and the
// program's words around it keep theirs.
std::string bidi_isolate(std::string_view text);

}  // namespace ostrel
