/*
 * Opens a JACK client on a named server, retrying until a deadline, then registers two audio
 * ports, installs the process callback and activates the client. Open must come before start, and
 * start closes the client itself when any step fails, so after a false return the caller must not
 * close it again.
 */
#include "tests/e2e/jack_test_client.hpp"

#include <cstdio>
#include <thread>

namespace ostrel::e2e {
namespace {

void quiet(const char*) {}

}  // namespace

jack_client_t* jack_test_client_open(const std::string& name, const std::string& server,
                                     std::chrono::duration<double> wait) {
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // JackNoStartServer keeps the open from launching a server of its own, so a server that is
    // still starting fails the open and is retried every 50 ms instead.
    const auto flags = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    while (true) {
        jack_status_t status;
        if (jack_client_t* c = jack_client_open(name.c_str(), flags, &status, server.c_str()))
            return c;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool jack_test_client_start(jack_client_t* client, const std::array<const char*, 2>& names,
                            JackPortFlags flags, JackProcessCallback process, void* arg,
                            JackStereoPorts& ports) {
    for (std::size_t i = 0; i < ports.size(); ++i)
        ports[i] = jack_port_register(client, names[i], JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    if (!ports[0] || !ports[1] || jack_set_process_callback(client, process, arg) != 0 ||
        jack_activate(client) != 0) {
        std::fprintf(stderr, "could not start the JACK client\n");
        jack_client_close(client);
        return false;
    }
    std::fprintf(stderr, "ready\n");
    return true;
}

}  // namespace ostrel::e2e
