#pragma once
// A named JACK server on the dummy driver for the benchmarks that feed the
// real program, as the end-to-end suites start theirs: returned only once it
// accepts a client, so that what starts next finds it.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel::bench {

// `launcher` (say taskset and its cores, or nothing) runs
// `jackd -n NAME -r -d dummy -r 48000 -p 256`; its standard error goes to
// `log` and its standard output to `log` + ".out". Fails, with the server
// ended and the log's last lines, when it ends or accepts no client within
// `limit` (generous: a loaded machine may take long to start the server); a
// probe that blocks counts against it too.
Result<pid_t, std::string> start_jack_server(const std::string& name,
                                             const std::vector<std::string>& launcher,
                                             const std::string& log,
                                             std::chrono::seconds limit = std::chrono::seconds{60});

}  // namespace ostrel::bench
