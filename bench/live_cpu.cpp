#include "bench/live_cpu.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/jack_tone.hpp"
#include "ostrel-plugin/editor/repaint_watch.hpp"

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kHideLimit{60};
constexpr const char* kNotPainting = "nobody sees the window: not painting";

// Ends the processes it holds, last started first.
struct Processes {
    std::vector<pid_t> pids;
    ~Processes() {
        for (auto it = pids.rbegin(); it != pids.rend(); ++it)
            if (!ended(*it)) terminate(*it);
    }
};

std::vector<std::string> on_cores(std::vector<std::string> argv,
                                  const std::optional<std::string>& cores) {
    if (cores) argv.insert(argv.begin(), {"taskset", "-c", *cores});
    return argv;
}

// Unmaps the program's window once it is on screen, and waits until the
// program says it stopped painting.
Result<Unit, std::string> hide_window(pid_t pid, const std::string& display,
                                      const std::string& app_log, const fs::path& home) {
    const std::string log = (home / "xdotool.log").string();
    const auto deadline = Clock::now() + kHideLimit;
    auto waited_too_long = [&] { return ended(pid) || Clock::now() > deadline; };
    // xdotool fails while no window matches. The name is the search's
    // pattern, which "windowunmap" would be without it.
    for (;;) {
        auto unmap = spawn_program({"xdotool", "search", "--onlyvisible", "--pid",
                                    std::to_string(pid), "--name", "^Ostrel$", "windowunmap"},
                                   environment_with({"DISPLAY=" + display}), log);
        if (!unmap) return Err{unmap.error()};
        if (exited_cleanly(wait_for(unmap.value()))) break;
        if (waited_too_long()) return Err{"xdotool could not unmap the window:\n" + file_tail(log)};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!await_file(app_log, pid, deadline, kNotPainting).found)
        return Err{"the unmapped window did not stop painting:\n" + file_tail(app_log)};
    return Unit{};
}

// What is read at each end of the span; none where it could not be.
struct Sample {
    std::optional<double> app, xvfb, jack;
    std::optional<unsigned long long> switches;
    bool complete() const { return app && xvfb && jack && switches; }
};

std::optional<double> seconds_of(const Result<double, std::string>& r) {
    if (!r) return std::nullopt;
    return r.value();
}

Sample sample(pid_t app, pid_t xvfb, const JackTone& jack) {
    const auto switches = voluntary_switches(app);
    return {seconds_of(process_cpu_seconds(app)), seconds_of(process_cpu_seconds(xvfb)),
            jack_tone_cpu_seconds(jack), switches ? std::optional(switches.value()) : std::nullopt};
}

}  // namespace

Result<LiveCpu, std::string> live_cpu_use(const LiveRun& run) {
    auto x = start_xvfb();
    if (!x) return Err{x.error()};
    Processes running;
    running.pids.push_back(x.value().pid);
    // scripts/bench.sh gives the benchmark a /dev/shm of its own, where
    // JACK keeps its registry of servers. Run without it, one name per
    // program keeps two builds' runs apart and takes one registry entry at
    // most: the entry of a server that died without stopping is freed only
    // when one of the same name starts.
    const std::string server =
        "ostrel-bench-live-" + std::to_string(std::hash<std::string>{}(run.ostrel) % 100000);
    const std::string app_log = (run.home / "ostrel.log").string();
    auto jack = start_jack_tone(server, run.tone_client, on_cores({}, run.cores), run.home);
    if (!jack) return Err{jack.error()};
    std::vector<std::string> app_argv = {run.ostrel, "--backend", "jack"};
    if (run.input == LiveInput::Tone)
        app_argv.insert(app_argv.end(), {"--connect-jack-inputs", kToneInputs});
    auto app =
        spawn_program(on_cores(app_argv, run.cores),
                      environment_with({"DISPLAY=" + x.value().display, "HOME=" + run.home.string(),
                                        "XDG_CONFIG_HOME=" + run.home.string(),
                                        "OSTREL_NO_UPDATE_CHECK=1", "LIBGL_ALWAYS_SOFTWARE=1",
                                        "JACK_DEFAULT_SERVER=" + server, "OSTREL_LOG=debug"}),
                      app_log);
    if (!app) return Err{app.error()};
    const pid_t pid = app.value();
    // Start-up is not counted, nor in silence the time until it is steady.
    const double wait = run.input == LiveInput::Tone ? 3.0 : 3.0 + kSteadySettleSeconds + 2.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    if (run.sight == LiveSight::Hidden) {
        if (auto hidden = hide_window(pid, x.value().display, app_log, run.home); !hidden)
            return Err{hidden.error()};
    }
    const Sample before = sample(pid, x.value().pid, jack.value());
    std::this_thread::sleep_for(std::chrono::seconds(run.seconds));
    const Sample after = sample(pid, x.value().pid, jack.value());
    std::string failure;
    if (ended(x.value().pid) || jack_tone_ended(jack.value()))
        failure = "Xvfb, jackd or the tone client ended early";
    const std::optional<int> early = ended(pid);
    const int status = early ? *early : terminate(pid);
    if (early) failure = "the program ended early";
    if (!before.complete() || !after.complete())
        failure = "the processes' CPU times could not be read";
    if (failure.empty() && !exited_cleanly(status)) failure = "the program failed";
    if (!failure.empty())
        return Err{failure + " (" + describe_wait_status(status) + "); its standard error:\n" +
                   file_tail(app_log)};
    auto pct = [&](std::optional<double> Sample::*f) {
        return 100.0 * (*(after.*f) - *(before.*f)) / run.seconds;
    };
    return LiveCpu{pct(&Sample::app), pct(&Sample::xvfb), pct(&Sample::jack),
                   (double(*after.switches) - double(*before.switches)) / run.seconds};
}

}  // namespace ostrel::bench
