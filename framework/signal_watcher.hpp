#pragma once
// SIGINT and SIGTERM as a request to stop. No thread of the program may take
// either with the default action, which would end the process without
// writing what a clean exit writes: main blocks both before anything else
// runs, every thread started later inherits the block, and one watcher
// thread takes them with sigwait.
#include <signal.h>

#include <thread>

#include "framework/stop_request.hpp"

namespace ostrel::fw {

// Blocks SIGINT and SIGTERM on the calling thread, and so in every thread it
// starts afterwards. The first statement of main.
void block_stop_signals();

// From construction to destruction, the first SIGINT or SIGTERM logs one
// line naming the signal and `stop`'s state, then sets `stop`; later ones are
// taken and dropped. Blocks the two signals on the constructing thread too,
// for hosts that run in a process whose main did not, and leaves them
// blocked: a signal after the watcher is gone waits rather than ending the
// process half-way through its exit.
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
