/*
 * Routes SIGINT, SIGTERM and SIGHUP to one watcher thread. They are blocked in the constructing
 * thread, and threads started afterwards inherit that mask, including the watcher. The watcher
 * takes them with sigwait and turns the first into a stop request. SIGPIPE is ignored.
 */
#include "framework/signal_watcher.hpp"

#include <pthread.h>

#include "framework/logger.hpp"

namespace ostrel::fw {
namespace {

const auto& log() {
    static const auto kLogger = log_target("standalone");
    return kLogger;
}

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

const char* signal_name(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            // Only the three stop signals reach this switch, so the default case is SIGTERM.
            return "SIGTERM";
    }
}

}  // namespace

void block_stop_signals() {
    const sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void ignore_broken_pipes() { signal(SIGPIPE, SIG_IGN); }

SignalWatcher::SignalWatcher(StopRequest& stop) {
    block_stop_signals();
    ignore_broken_pipes();
    thread_ = std::thread([this, &stop] { watch(stop); });
}

SignalWatcher::~SignalWatcher() {
    closing_.store(true);
    // closing_ is set first; the SIGTERM sent to the watcher then wakes its sigwait, so it sees
    // closing_ and returns.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

void SignalWatcher::watch(StopRequest& stop) {
    const sigset_t set = stop_signals();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (closing_.load()) return;
        // Later signals find the stop under way; they are taken and dropped.
        if (stop.stopping()) continue;
        log()->info("{} received while {}; stopping", signal_name(sig), stop.state.load());
        stop.request();
    }
}

}  // namespace ostrel::fw
