#pragma once
// The background check for a newer release: at most once per process and
// at most once every kUpdateCheckInterval seconds across runs, it fetches
// the manifest, publishes a newer release in the UpdateNotice and records
// the time of the check in "update.json". Every failure is silent and
// leaves the record as it was, so the next run tries again.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ostrel-core/update_prefs.hpp"

namespace ostrel {

inline constexpr std::uint64_t kUpdateCheckInterval = 79200;  // 22 hours
inline constexpr std::chrono::seconds kUpdateCheckTimeout{10};
inline constexpr std::size_t kManifestMaxBytes = 64 * 1024;

// What start_update_check did.
enum class UpdateCheckStart {
    Started,
    AlreadyTried,  // an earlier call of this process counted
    OffInEnvironment,
    OffInPrefs,
    NotDue,
};

// Called each time the editor window opens; only the first call of the
// process counts, also when it checks nothing: OSTREL_NO_UPDATE_CHECK set
// (to any value, also empty), the check switched off in "update.json", or
// the last check too recent (update_check_due on the wall clock).
// Otherwise starts update_check_thread. The caller needs no result; it
// says why nothing was started.
UpdateCheckStart start_update_check();

// The check itself, with the time start_update_check took as `now`.
void update_check_thread(std::uint64_t now, UpdatePrefs prefs);

// Ends a running check at once (its request is aborted) and waits for its
// thread; nothing when none runs. Called when the editor window closes, so
// that no request is still running while the process ends.
void stop_update_check();

// Whether a check last made at `last_check_unix` is due at `now`: when at
// least kUpdateCheckInterval seconds have passed, and also when the record
// lies more than kUpdateCheckInterval seconds ahead of the clock (written
// by a clock that was wrong), which would otherwise switch the check off
// until that date.
bool update_check_due(std::uint64_t now, std::uint64_t last_check_unix);

// OSTREL_UPDATE_URL when it is set and valid UTF-8, else the release
// server's manifest.
std::string update_manifest_url();

}  // namespace ostrel
