#include "bench/jack_server.hpp"

#include <jack/jack.h>

#include <chrono>
#include <thread>

#include "bench/child_process.hpp"

namespace ostrel::bench {
namespace {

// Generous: a loaded machine may take long to start the server.
constexpr std::chrono::seconds kStart{60};

void quiet(const char*) {}

bool accepts_a_client(const std::string& name) {
    jack_status_t status;
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    jack_client_t* probe = jack_client_open("ostrel-bench-probe", options, &status, name.c_str());
    if (probe) jack_client_close(probe);
    return probe != nullptr;
}

}  // namespace

Result<pid_t, std::string> start_jack_server(const std::string& name,
                                             const std::vector<std::string>& launcher,
                                             const std::string& log) {
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {"jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "256"});
    auto pid = spawn_program(argv, environment_with({}), log, log + ".out");
    if (!pid) return Err{pid.error()};
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    const auto deadline = std::chrono::steady_clock::now() + kStart;
    while (!accepts_a_client(name)) {
        const std::optional<int> early = ended(pid.value());
        if (early || std::chrono::steady_clock::now() > deadline) {
            const int status = early ? *early : terminate(pid.value());
            const std::string what =
                early ? "ended before it accepted a client"
                      : "accepted no client within " + std::to_string(kStart.count()) + " s";
            return Err{"the JACK server \"" + name + "\" " + what + " (" +
                       describe_wait_status(status) + "); its standard error:\n" + file_tail(log)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid.value();
}

}  // namespace ostrel::bench
