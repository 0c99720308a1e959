/*
 * Starts a program under its own Xvfb, checks on it while it runs and stops it, turning each
 * failure into a message that ends with the program's standard error. A WindowedProgram says what
 * to launch, and start_windowed turns it into a WindowedRun that the other calls share. has_ended
 * keeps the wait status in run.ended, so a status seen once is reused by later calls. The calls go
 * in this order: start_windowed, then await_painted or check_running as often as needed, then
 * stop_windowed once, which also ends the X server.
 */
#include "bench/windowed_program.hpp"

#include <filesystem>

namespace ostrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The message reads "<name>: <what> (<described status>); its standard error:" followed by the
// tail of the log file.
std::string failure(const WindowedRun& run, const std::string& what, int status) {
    return run.name + ": " + what + " (" + describe_wait_status(status) +
           "); its standard error:\n" + file_tail(run.log);
}

// The wait status once the program has ended, seen now or before.
std::optional<int> has_ended(WindowedRun& run) {
    // ended() is asked only while no status is cached, so later calls report the same status.
    if (!run.ended) run.ended = ended(run.pid);
    return run.ended;
}

}  // namespace

std::vector<std::string> window_environment(const std::string& display, const std::string& home,
                                            const std::vector<std::string>& more) {
    // XDG_CONFIG_HOME points at the same directory as HOME, so settings stay in the run's own
    // home; `more` is appended after the fixed entries.
    std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                    "OSTREL_NO_UPDATE_CHECK=1", "LIBGL_ALWAYS_SOFTWARE=1"};
    env.insert(env.end(), more.begin(), more.end());
    return environment_with(env);
}

WindowedProgram ostrel_windowed(const std::string& ostrel, const std::string& home,
                                const std::vector<std::string>& args, bool watch_paint) {
    // env and painted start empty, so without watch_paint nothing marks a painted frame.
    WindowedProgram p{"ostrel", {ostrel}, {}, home, ""};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    if (watch_paint) {
        // The same path goes to OSTREL_TEXT_DUMP, so the frame dump itself is the marker that
        // shows a frame was painted.
        p.painted = home + "/ostrel-frame.txt";
        p.env.push_back("OSTREL_TEXT_DUMP=" + p.painted);
    }
    return p;
}

WindowedProgram reference_windowed(const std::string& reference, const std::string& home, int width,
                                   int height) {
    // The marker path is the third argument, matching the reference's WIDTH HEIGHT PAINTED usage.
    const std::string painted = home + "/reference-painted";
    return {"the reference",
            {reference, std::to_string(width), std::to_string(height), painted},
            {},
            home,
            painted};
}

Result<WindowedRun, std::string> start_windowed(const WindowedProgram& p) {
    auto x = start_xvfb();
    // When Xvfb fails to start, the call returns before any marker is removed or any program is
    // spawned.
    if (!x) return Err{p.name + ": " + x.error()};
    // A marker left by an earlier run must not pass for this one's frame.
    std::error_code ignored;
    if (!p.painted.empty()) std::filesystem::remove(p.painted, ignored);
    // The log is the home plus the executable's file name and ".stderr.txt": "/tmp/h" and
    // "/usr/bin/ostrel" give "/tmp/h/ostrel.stderr.txt".
    const std::string log =
        p.home + "/" + std::filesystem::path(p.argv[0]).filename().string() + ".stderr.txt";
    const auto started = Clock::now();
    auto pid = spawn_program(p.argv, window_environment(x.value().display, p.home, p.env), log);
    if (!pid) {
        // The X server started above is ended here, so a failed spawn leaves no Xvfb behind.
        terminate(x.value().pid);
        return Err{p.name + ": " + pid.error()};
    }
    return WindowedRun{p.name, x.value(), pid.value(), started, log, p.painted, std::nullopt};
}

Result<Unit, std::string> check_running(WindowedRun& run) {
    // An ended program fails with its wait status, even when it had painted.
    if (const auto status = has_ended(run)) return Err{failure(run, "it ended early", *status)};
    if (!run.painted.empty() && !std::filesystem::exists(run.painted))
        return Err{run.name + ": no frame was painted"};
    return Unit{};
}

Result<Unit, std::string> await_painted(WindowedRun& run, Clock::time_point give_up) {
    // Waiting is skipped when the program already ended or nothing is watched; in every case
    // check_running gives the verdict.
    if (!has_ended(run) && !run.painted.empty()) {
        const FileWait w = await_file(run.painted, run.pid, give_up);
        // await_file may see the program end while it waits; keeping that status lets
        // check_running report it.
        run.ended = w.ended;
    }
    return check_running(run);
}

Result<Unit, std::string> stop_windowed(WindowedRun& run) {
    const std::optional<int> early = has_ended(run);
    // A program seen to end before this call is not terminated again; its earlier status is used
    // instead.
    const int status = early ? *early : terminate(run.pid);
    terminate(run.x.pid);
    // Ending before being asked counts as a failure, even with a clean exit status.
    if (early) return Err{failure(run, "it ended early", status)};
    if (!exited_cleanly(status)) return Err{failure(run, "it failed as it ended", status)};
    return Unit{};
}

}  // namespace ostrel::bench
