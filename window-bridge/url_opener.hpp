#pragma once
// Opens a link with the desktop's handler, without a shell.
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ostrel {

// An https link with a host, in well-formed UTF-8, without control
// characters (C0, DEL or C1) and without Unicode format characters (the
// bidirectional controls such as U+202E among them): the only links the
// program hands to a launcher or shows. Anything else could make a launcher
// run a file, read an option or show a forged line.
bool openable_link(std::string_view url);

// Tries "xdg-open", "gio open", "gnome-open" and "kde-open" in turn and
// stops at the first that starts; the link is the launcher's one argument
// and the launcher runs detached. Refuses a link that is not openable_link.
Result<Unit, std::string> open_url(const std::string& url);

}  // namespace ostrel
