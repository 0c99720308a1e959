#pragma once
// A target's name as the target menu and the targets list show it: on one
// line (one_line_name) and cut short with "…" when it is long, so that a
// name of any length makes an entry of a usable width.
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// The most characters (code points) a shown name keeps, the "…" included.
inline constexpr std::size_t kTargetMenuNameMaxChars = 40;

// `name` on one line; a name of more than kTargetMenuNameMaxChars
// characters is cut after kTargetMenuNameMaxChars − 1 of them and "…"
// added. Bytes that are not UTF-8 count as one character each.
std::string target_menu_name(std::string_view name);

}  // namespace ostrel
