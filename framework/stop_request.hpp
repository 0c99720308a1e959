#pragma once
// The one request to stop that every part of the standalone host looks at:
// set by SIGINT, SIGTERM or SIGHUP (through the signal watcher), by the editor's
// restart request or by a failing audio thread. Start-up names each step as
// it enters it, so that a signal can be reported with where it stopped the
// program.
#include <atomic>

namespace ostrel::fw {

struct StopRequest {
    // Set once stopping was asked for; waitable.
    std::atomic<bool> requested{false};
    // What the program is doing now, a static text ("connecting to the JACK
    // server").
    std::atomic<const char*> state{"starting"};

    void request() {
        requested.store(true);
        requested.notify_all();
    }
    bool stopping() const { return requested.load(); }
    void enter(const char* what) { state.store(what); }
};

}  // namespace ostrel::fw
