#pragma once
// White space around a text, as Unicode's White_Space property has it: the
// ASCII blanks and controls 9 to 13, the no-break, ideographic and other
// wide spaces, line and paragraph separators. Names the user types are kept
// without it (a name of only such characters counts as blank), and version
// texts are read without it.
#include <string_view>

namespace ostrel {

// `text` (UTF-8) without white space at either end; the inside is kept as
// it is.
std::string_view trim_white_space(std::string_view text);

}  // namespace ostrel
