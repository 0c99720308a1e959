#pragma once
// A settings file that exists but was not used is named in the log with the
// reason, so a user whose settings seem forgotten can see why.

namespace ostrel {

// Points the settings loaders' reports at the logger (source "settings", one
// warning per file and reason in the process's life). Calling it again
// changes nothing.
void route_settings_problems_to_logger();

}  // namespace ostrel
