#pragma once
// What our JACK test clients (the tone and the recorder) share: a client on
// a named server that may still be starting, started with two audio ports.
// JACK's own messages are kept off standard error, where the tests wait for
// "ready".
#include <jack/jack.h>

#include <array>
#include <chrono>
#include <string>

namespace ostrel::e2e {

using JackStereoPorts = std::array<jack_port_t*, 2>;

// Client `name` on `server`, tried every 50 ms until `wait` has passed;
// null when the server did not come.
jack_client_t* jack_test_client_open(const std::string& name, const std::string& server,
                                     std::chrono::duration<double> wait);

// Registers `ports` as `names` with `flags`, sets `process` and activates
// the client, then writes "ready" to standard error. Otherwise says why not
// there, closes the client and returns false.
bool jack_test_client_start(jack_client_t* client, const std::array<const char*, 2>& names,
                            JackPortFlags flags, JackProcessCallback process, void* arg,
                            JackStereoPorts& ports);

}  // namespace ostrel::e2e
