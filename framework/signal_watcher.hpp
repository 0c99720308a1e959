#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closed) as a request to stop. No
// thread of the program may take any of them with the default action, which
// would end the process without writing what a clean exit writes: main
// blocks them before anything else runs, every thread started later
// inherits the block, and one watcher thread takes them with sigwait.
// SIGPIPE is ignored: a write to a pipe nobody reads any more (standard
// error into `| head -1`) fails as that write, and the program runs on.
#include <signal.h>

#include <thread>

#include "framework/stop_request.hpp"

namespace ostrel::fw {

// Blocks SIGINT, SIGTERM and SIGHUP on the calling thread, and so in every
// thread it starts afterwards. The first statement of main.
void block_stop_signals();

// Ignores SIGPIPE for the whole process; processes it starts get the default
// back. Also in main, before anything writes.
void ignore_broken_pipes();

// From construction to destruction, the first SIGINT, SIGTERM or SIGHUP logs
// one line naming the signal and `stop`'s state, then sets `stop`; later ones
// are taken and dropped. Blocks the three signals on the constructing thread
// too, and ignores SIGPIPE, for hosts that run in a process whose main did
// not, and leaves them so: a signal after the watcher is gone waits rather
// than ending the process half-way through its exit.
class SignalWatcher {
  public:
    explicit SignalWatcher(StopRequest& stop);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

  private:
    void watch(StopRequest& stop);

    std::atomic<bool> closing_{false};
    std::thread thread_;
};

}  // namespace ostrel::fw
