/*
 * Starts jackd on the dummy driver through the launcher and polls with jack_lsp until a client is
 * accepted, the server ends or the deadline passes. probe runs one jack_lsp in a child process
 * with JACK_NO_START_SERVER=1, checks its exit every 50 ms and kills it at the deadline.
 * start_jack_server keeps probing while probes are refused. On failure it ends the server unless
 * it has ended already, and reports the wait status and the tail of the server's log.
 */
#include "bench/jack_server.hpp"

#include <signal.h>

#include <chrono>
#include <thread>

#include "bench/child_process.hpp"

namespace ostrel::bench {
namespace {

constexpr std::chrono::milliseconds kPoll{50};

enum class Probe { Accepted, Refused, TimedOut };

// Asks in a child process, which can be ended however its JACK client open
// blocks (a stale server registry in a shared /dev/shm can hold it for good).
Probe probe(const std::string& name, std::chrono::steady_clock::time_point deadline) {
    // A probe that cannot be spawned counts as refused, so the caller tries again until the
    // deadline.
    auto pid = spawn_program({"jack_lsp", "-s", name}, environment_with({"JACK_NO_START_SERVER=1"}),
                             "/dev/null", "/dev/null");
    if (!pid) return Probe::Refused;
    while (true) {
        if (const std::optional<int> status = ended(pid.value()))
            return exited_cleanly(*status) ? Probe::Accepted : Probe::Refused;
        if (std::chrono::steady_clock::now() > deadline) {
            // The killed child is reaped so that it leaves no zombie behind.
            kill(pid.value(), SIGKILL);
            wait_for(pid.value());
            return Probe::TimedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace

Result<pid_t, std::string> start_jack_server(const std::string& name,
                                             const std::vector<std::string>& launcher,
                                             const std::string& log, std::chrono::seconds limit) {
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {"jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "256"});
    auto pid = spawn_program(argv, environment_with({}), log, log + ".out");
    if (!pid) return Err{pid.error()};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Probe answer;
    // A timed-out probe leaves the loop at once, because the shared deadline has already passed.
    while ((answer = probe(name, deadline)) == Probe::Refused) {
        const std::optional<int> early = ended(pid.value());
        if (early || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(kPoll);
    }
    if (answer == Probe::Accepted) return pid.value();
    const std::optional<int> early = ended(pid.value());
    // terminate gives the server's wait status, so both failure paths can describe how the server
    // ended.
    const int status = early ? *early : terminate(pid.value());
    const std::string what =
        early ? "ended before it accepted a client"
              : "accepted no client within " + std::to_string(limit.count()) + " s";
    return Err{"the JACK server \"" + name + "\" " + what + " (" + describe_wait_status(status) +
               "); its standard error:\n" + file_tail(log)};
}

}  // namespace ostrel::bench
