#include "window-bridge/display_loss.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "framework/end_process.hpp"
#include "framework/logger.hpp"
#include "window-bridge/log_throttle.hpp"
#include "window-bridge/x11_resource_owner.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace ostrel {
namespace {

std::function<void()> g_before_exit;
XErrorHandler g_previous_error = nullptr;
XIOErrorHandler g_previous_io_error = nullptr;
// Held by the one thread that ends the process; a second thread that meets
// the loss waits here until the process is gone.
std::mutex g_ending;
std::atomic<std::thread::id> g_ender{};
// The refusals the program runs on after; Xlib calls the handler on the
// thread whose request was refused.
std::mutex g_refusals_lock;
LogThrottle g_refusals(std::chrono::seconds(1));

// The core protocol's error names; extensions number theirs above these.
std::string error_name(unsigned char code) {
    static const char* const kNames[] = {
        "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
    if (code < std::size(kNames)) return kNames[code];
    return fmt::format("error {}", code);
}

[[noreturn]] void end_for(const std::string& what) {
    // The hook met the loss again: end without it.
    if (g_ender.load() == std::this_thread::get_id()) fw::end_process(kDisplayLostExitStatus);
    g_ending.lock();
    g_ender.store(std::this_thread::get_id());
    fw::log_target("window")->error("{}; writing the pending defaults and ending", what);
    if (g_before_exit) g_before_exit();
    fw::end_process(kDisplayLostExitStatus);
}

// Whether an error names a resource of the connection it came on: the
// program's window, its surface or another resource of its own is gone, and
// it cannot draw on. An error about another client's window (a drag's
// source or a selection's requestor that closed meanwhile), an atom or a
// value leaves the program as it was.
bool about_own_resource(Display* d, const XErrorEvent& e) {
    switch (e.error_code) {
        case BadWindow:
        case BadPixmap:
        case BadCursor:
        case BadFont:
        case BadDrawable:
        case BadColor:
        case BadGC:
        case BadIDChoice:
            break;
        default:
            // An extension's error: its field may well be a resource too.
            if (e.error_code < FirstExtensionError) return false;
    }
    return x11_resource_of(d, e.resourceid);
}

int on_error(Display* d, XErrorEvent* e) {
    const std::string what =
        fmt::format("the X display refused request {}.{} with {} (resource 0x{:x})",
                    e->request_code, e->minor_code, error_name(e->error_code), e->resourceid);
    if (about_own_resource(d, *e)) end_for(what);
    const std::lock_guard lock(g_refusals_lock);
    if (const auto left_out = g_refusals.admit(LogThrottle::Clock::now())) {
        const std::string since =
            *left_out == 0 ? "" : fmt::format(" ({} more since the last such line)", *left_out);
        fw::log_target("window")->warn("{}, which names nothing of the program's; running on{}",
                                       what, since);
    }
    return 0;
}

constexpr char kConnectionLost[] = "the connection to the X display is lost";

int on_io_error(Display*) { end_for(kConnectionLost); }

// Until `wake` is written: the server closing `connection` ends the process.
void watch_connection(int connection, int wake) {
    pollfd fds[] = {{connection, POLLRDHUP, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL)) return;
        if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) end_for(kConnectionLost);
    }
}

}  // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> before_exit) {
    g_before_exit = std::move(before_exit);
    g_previous_error = XSetErrorHandler(on_error);
    g_previous_io_error = XSetIOErrorHandler(on_io_error);
}

void DisplayLossGuard::watch(void* display) {
    if (watcher_.joinable() || !display) return;
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) return;
    watcher_ =
        std::thread(watch_connection, XConnectionNumber(static_cast<Display*>(display)), wake_);
}

DisplayLossGuard::~DisplayLossGuard() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
        watcher_.join();
    }
    if (wake_ >= 0) close(wake_);
    XSetErrorHandler(g_previous_error);
    XSetIOErrorHandler(g_previous_io_error);
    g_before_exit = nullptr;
}

}  // namespace ostrel
