#pragma once
// A settings file that exists but was not used, that could not be saved or
// that was not taken as written is named in the log with the reason, so a user whose settings seem
// forgotten can see why.

namespace ostrel {

// Points the settings loaders' and savers' reports at the logger (source
// "settings", one warning per file, reason and kind in the process's life:
// "not using <file>: <reason>", "could not save <file>: <reason>",
// "reading <file>: <reason>"). Calling it again
// changes nothing.
void route_settings_problems_to_logger();

}  // namespace ostrel
