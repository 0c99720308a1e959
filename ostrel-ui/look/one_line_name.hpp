#pragma once
// A name the user gave (a target's, a preset's) as it is shown: on one line
// whatever it holds, so that a control character neither breaks the line
// nor moves the texts after it.
#include <string>
#include <string_view>

namespace ostrel {

// `name` with every control character (C0, DEL, C1) shown as U+FFFD; the
// rest is kept as it is.
std::string one_line_name(std::string_view name);

}  // namespace ostrel
