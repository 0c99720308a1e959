/*
 * Runs the update check at most once per process on a thread of its own. start_update_check passes
 * the gates of environment, prefs and due time, then starts update_check_thread. That thread
 * fetches the manifest with https_get, reads it against the built version, publishes a newer
 * release and saves the time of the check. The thread and its HttpsAbort live in one
 * UpdateCheckRun that is never destroyed. stop_update_check aborts the request before joining, so
 * the join does not wait out the time-out.
 */
#include "ostrel-plugin/update/update_check.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ostrel-media/path_text.hpp"
#include "ostrel-plugin/update/https_get.hpp"
#include "ostrel-plugin/update/parse_version.hpp"
#include "ostrel-plugin/update/update_manifest.hpp"
#include "ostrel-plugin/update/update_notice.hpp"
#include "ostrel_version.hpp"

namespace ostrel {
namespace {

// Set by the first call of start_update_check even when that call starts nothing; exchange lets
// exactly one caller see false.
std::atomic<bool> update_check_started{false};

// The one check's thread and the means to end it. Never destroyed: a
// process that ends without closing the editor must not run the
// destructor of a thread that is still joinable.
struct UpdateCheckRun {
    std::mutex lock;
    std::thread thread;
    HttpsAbort abort;
};

UpdateCheckRun& check_run() {
    static UpdateCheckRun* const kRun = new UpdateCheckRun;
    return *kRun;
}

std::uint64_t wall_clock_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    // A clock before the epoch reads as 0, so the seconds stay unsigned and update_check_due never
    // sees a wrapped huge value.
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

bool update_check_due(std::uint64_t now, std::uint64_t last_check_unix) {
    // The order is tested first so neither unsigned subtraction wraps. Example: now 1000 and a
    // record at 80301 lie 79301 apart, more than 79200, so the check is due; a record at 1100 is
    // not.
    if (last_check_unix > now) return last_check_unix - now > kUpdateCheckInterval;
    return now - last_check_unix >= kUpdateCheckInterval;
}

std::string update_manifest_url() {
    if (const char* url = std::getenv("OSTREL_UPDATE_URL")) {
        // Only a value that lossy_utf8 leaves unchanged is taken; any other value falls back to
        // the built-in address.
        if (lossy_utf8(url) == url) return url;
    }
    return "https://" OSTREL_UPDATE_HOST "/ostrel/version.json";
}

UpdateCheckStart start_update_check() {
    if (update_check_started.exchange(true)) return UpdateCheckStart::AlreadyTried;
    if (std::getenv("OSTREL_NO_UPDATE_CHECK")) return UpdateCheckStart::OffInEnvironment;
    const UpdatePrefs prefs = load_update_prefs();
    if (!prefs.enabled) return UpdateCheckStart::OffInPrefs;
    const std::uint64_t now = wall_clock_seconds();
    if (!update_check_due(now, prefs.last_check_unix)) return UpdateCheckStart::NotDue;
    UpdateCheckRun& run = check_run();
    std::lock_guard lock(run.lock);
    try {
        run.thread = std::thread(update_check_thread, now, prefs);
    } catch (const std::system_error&) {
        // The check is optional: without a thread there is none.
    }
    return UpdateCheckStart::Started;
}

void update_check_thread(std::uint64_t now, UpdatePrefs prefs) {
    const auto body = https_get(update_manifest_url(), {kUpdateCheckTimeout, kManifestMaxBytes},
                                check_run().abort);
    // Every early return skips the save, so the record keeps its old time and the next run tries
    // again.
    if (!body) return;
    const auto current = parse_version(kVersion);
    if (!current) return;
    auto verdict = read_manifest(body.value(), *current);
    if (!verdict) return;
    if (verdict->newer) publish_update(std::move(*verdict->newer));
    prefs.last_check_unix = now;
    prefs.enabled = true;
    (void)save_update_prefs(prefs);
}

void stop_update_check() {
    UpdateCheckRun& run = check_run();
    // The abort comes before the lock and join, so a request that is still waiting ends now
    // instead of at its time-out; the flag stays set, so a thread that has not yet reached
    // https_get fails at once.
    https_abort(run.abort);
    std::lock_guard lock(run.lock);
    if (run.thread.joinable()) run.thread.join();
}

}  // namespace ostrel
