#pragma once
// Losing the X display: the server closes the connection (the client was
// killed, the server ended) or refuses a request about one of the program's
// own resources (its window destroyed from outside, say). Xlib's own
// handlers would end the process at once, before the editor's pending change
// is written. While a guard lives, either loss logs one line, runs the
// guard's hook and ends the process with kDisplayLostExitStatus, as Xlib
// would. A refusal about anything else (another client's window that has
// gone, such as a drag's source or a selection's requestor, an atom, a
// value) is logged, at most once a second, and the program runs on.
#include <functional>
#include <thread>

namespace ostrel {

inline constexpr int kDisplayLostExitStatus = 1;

// One at a time. Installs the handlers for every display of the process, in
// place of those there were (SDL's, once its video subsystem runs), and puts
// those back when it goes. The hook runs once, inside Xlib's handler or on
// the guard's watcher thread: it must make no X call, nor wait without
// bound for a lock the thread that met the loss may hold.
class DisplayLossGuard {
  public:
    explicit DisplayLossGuard(std::function<void()> before_exit);
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

    // Also watches the connection of `display` (a Display*) from a thread of
    // its own, and takes the server closing it as a loss at once. Xlib hears
    // of it only at its next read; meanwhile Mesa's software renderer, whose
    // requests meet the closed connection first, can spin in a swap for
    // many seconds.
    void watch(void* display);

  private:
    int wake_ = -1;  // written to end the watcher
    std::thread watcher_;
};

}  // namespace ostrel
