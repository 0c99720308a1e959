#pragma once
// Names the user types are kept without the white space around them: every
// Unicode White_Space character (the ASCII blanks and controls 9 to 13, the
// no-break, ideographic and other wide spaces, line and paragraph
// separators), so that a name of only such characters counts as blank.
#include <string_view>

namespace ostrel {

// `text` (UTF-8) without white space at either end; the inside is kept as
// it is.
std::string_view trim_white_space(std::string_view text);

}  // namespace ostrel
