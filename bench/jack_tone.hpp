#pragma once
// A -20 dBFS tone over a named dummy JACK server, for the benchmarks that
// feed the real program live input: the server, and the test tone client on
// it, returned once the client says it is ready. Both are ended, the client
// first, when the value goes.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel::bench {

// The tone client's ports, for --connect-jack-inputs.
inline constexpr const char* kToneInputs = "tone:out_1,tone:out_2";

struct JackTone {
    std::string server;
    pid_t jackd = -1, tone = -1;

    JackTone() = default;
    JackTone(JackTone&& o) noexcept;
    JackTone& operator=(JackTone&&) = delete;
    JackTone(const JackTone&) = delete;
    ~JackTone();
};

// Starts `server` and `tone_bin` on it, each through `launcher` (say taskset
// and its cores, or nothing), their logs in `home`. Fails, with the log's
// last lines, when either ends or the client is not ready within a minute.
Result<JackTone, std::string> start_jack_tone(const std::string& server,
                                              const std::string& tone_bin,
                                              const std::vector<std::string>& launcher,
                                              const std::filesystem::path& home);

// Whether the server or the client has ended.
bool jack_tone_ended(const JackTone& t);

// The CPU seconds the server and the client have used so far.
std::optional<double> jack_tone_cpu_seconds(const JackTone& t);

}  // namespace ostrel::bench
