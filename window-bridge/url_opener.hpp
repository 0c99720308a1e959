#pragma once
// Opens a link with the desktop's handler, without a shell.
#include <string>

#include "common/result.hpp"

namespace ostrel {

// Tries "xdg-open", "gio open", "gnome-open" and "kde-open" in turn and
// stops at the first that starts; the launcher runs detached. Only http and
// https links are opened: anything else could make a launcher run a file or
// read an option.
Result<Unit, std::string> open_url(const std::string& url);

}  // namespace ostrel
