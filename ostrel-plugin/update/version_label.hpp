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
// its hover text is "open " and the url. What does not fit between the
// row's last item and the right edge is left out: the version first, then
// the link.
void version_label();

}  // namespace ostrel
