#pragma once
// A target's name as its row in the targets list shows it: the menu's form
// (target_menu_name), cut further with "…" to the room the row leaves
// beside its values and buttons, so that no name pushes them out of reach.
#include <string>
#include <string_view>

namespace ostrel {

// target_menu_name(name), cut to at most `width` points in the body text
// style, "…" included; "…" alone when not even one character fits beside it.
std::string target_row_name(std::string_view name, float width);

}  // namespace ostrel
