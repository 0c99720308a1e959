#pragma once
// The right end of the bottom bar: the program's version and build, and a
// link to a newer release while the update check has found one.
#include <string>

#include "ostrel-plugin/update/update_notice.hpp"

namespace ostrel {

// "v0.6.2 · <build id><build suffix>".
std::string version_text();

// "v0.7.0 available".
std::string update_link_text(const UpdateNotice& notice);

// Draws the subdued version text flush with the right edge of the current
// row, the link to its left; a click on the link opens the notice's url,
// its hover text is "open " and the url. When the row has no room left,
// both follow the row's last item.
void version_label();

}  // namespace ostrel
