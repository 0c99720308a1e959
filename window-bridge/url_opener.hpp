#pragma once
// Opens a link with the desktop's handler, without a shell.
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ostrel {

// An https link with a host and without control characters (C0, DEL or
// C1, the last as UTF-8): the only links the program hands to a launcher.
// Anything else could make a launcher run a file, read an option or show a
// forged line.
bool openable_link(std::string_view url);

// Tries "xdg-open", "gio open", "gnome-open" and "kde-open" in turn and
// stops at the first that starts; the link is the launcher's one argument
// and the launcher runs detached. Refuses a link that is not openable_link.
Result<Unit, std::string> open_url(const std::string& url);

}  // namespace ostrel
