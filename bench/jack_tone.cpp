/*
 * Starts a named JACK server, then the tone client on it, both through the same launcher, and
 * waits for the client to write "ready" to its log. A JackTone owns both pids. Every error return
 * after a pid is stored leaves the destructor to end what has started. The move constructor sets
 * the source's pids to -1, so only one value ends the processes.
 */
#include "bench/jack_tone.hpp"

#include <chrono>
#include <utility>

#include "bench/child_process.hpp"
#include "bench/jack_server.hpp"

namespace ostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: on a loaded machine the client may take long to start.
constexpr std::chrono::seconds kToneStart{60};

// The launcher is taken by value and argv is appended after it, so an empty launcher runs argv as
// it is.
std::vector<std::string> launched(std::vector<std::string> launcher,
                                  const std::vector<std::string>& argv) {
    launcher.insert(launcher.end(), argv.begin(), argv.end());
    return launcher;
}

}  // namespace

// The moved-from value is left with -1 pids, which its destructor skips.
JackTone::JackTone(JackTone&& o) noexcept
    : server(std::move(o.server)),
      jackd(std::exchange(o.jackd, -1)),
      tone(std::exchange(o.tone, -1)) {}

JackTone::~JackTone() {
    // The tone client is ended before the server; -1 and already ended pids are skipped.
    for (const pid_t p : {tone, jackd})
        if (p > 0 && !ended(p)) terminate(p);
}

Result<JackTone, std::string> start_jack_tone(const std::string& server,
                                              const std::string& tone_bin,
                                              const std::vector<std::string>& launcher,
                                              const std::filesystem::path& home) {
    JackTone t;
    t.server = server;
    auto jackd = start_jack_server(server, launcher, (home / "jackd.log").string());
    if (!jackd) return Err{jackd.error()};
    t.jackd = jackd.value();
    const std::string log = (home / "tone.log").string();
    auto tone =
        spawn_program(launched(launcher, {tone_bin, "--server", server, "--level-db", "-20"}),
                      environment_with({}), log);
    if (!tone) return Err{tone.error()};
    t.tone = tone.value();
    // The client counts as started only once "ready" appears in its log before the deadline.
    if (!await_file(log, t.tone, Clock::now() + kToneStart, "ready").found)
        return Err{"the tone client wrote no \"ready\" within " +
                   std::to_string(kToneStart.count()) + " s:\n" + file_tail(log)};
    return t;
}

bool jack_tone_ended(const JackTone& t) { return ended(t.jackd) || ended(t.tone); }

std::optional<double> jack_tone_cpu_seconds(const JackTone& t) {
    // When either time cannot be read, no total is given.
    const auto server = process_cpu_seconds(t.jackd), tone = process_cpu_seconds(t.tone);
    if (!server || !tone) return std::nullopt;
    return server.value() + tone.value();
}

}  // namespace ostrel::bench
