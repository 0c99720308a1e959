/*
 * Measures start-up under one private Xvfb shared by every run. Each run times, in turn, `--help`
 * from exec to exit, the floor program from exec to exit, and a dummy-backend start from exec to
 * its first text-dump write and, when waited for, to the log line after the first paint. The
 * children write to one log in `home`, whose tail comes with any failure. The first failure ends
 * the runs and the result; otherwise each figure is the median of its runs.
 */
#include "bench/startup_figures.hpp"
#include "bench/median.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/windowed_program.hpp"

namespace ostrel::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Times from just before the spawn to the reaped exit, both output streams going to `log`; an
// unclean exit is an error carrying the status and the log's tail.
Result<double, std::string> exec_to_exit(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env,
                                         const std::string& log) {
    const auto t0 = Clock::now();
    auto pid = spawn_program(argv, env, log, log);
    if (!pid) return Err{pid.error()};
    const int status = wait_for(pid.value());
    const double ms = ms_since(t0);
    if (!exited_cleanly(status))
        return Err{argv[0] + " failed (" + describe_wait_status(status) + "):\n" + file_tail(log)};
    return ms;
}

struct FirstFrame {
    double pass_ms = 0;
    // Set only when the paint line was waited for and seen.
    std::optional<double> paint_ms;
};

// Exec to the text dump's first write, which the first frame makes once its
// pass is done, and on to the line the window logs once that frame is
// painted (waited for only while `paint_logged`); then the program is asked
// to end and must end cleanly.
Result<FirstFrame, std::string> exec_to_first_frame(const std::string& ostrel,
                                                    const std::vector<std::string>& env,
                                                    const std::string& dump, const std::string& log,
                                                    bool paint_logged) {
    // Removed first so that a dump left by an earlier run cannot pass for this run's first write.
    fs::remove(dump);
    const auto t0 = Clock::now();
    auto pid = spawn_program({ostrel, "--backend", "dummy"}, env, log);
    if (!pid) return Err{pid.error()};
    // The 60 s deadline counts from the spawn; `ended` is set if the program ended during the
    // wait.
    const FileWait passed = await_file(dump, pid.value(), t0 + std::chrono::seconds(60));
    FirstFrame ms{ms_since(t0), std::nullopt};
    std::optional<int> early = passed.ended;
    if (passed.found && paint_logged) {
        const FileWait painted =
            await_file(log, pid.value(), Clock::now() + std::chrono::seconds(10),
                       "the first frame is on screen");
        // A paint line not seen within 10 s leaves `paint_ms` empty without failing the run.
        if (painted.found) ms.paint_ms = ms_since(t0);
        early = painted.ended;
    }
    // Catches an end between the waits; a program still running is then asked to end, and
    // `terminate` gives its status.
    if (!early) early = ended(pid.value());
    const int status = early ? *early : terminate(pid.value());
    // A program that ended before it was asked fails even with a clean status; the "no first
    // frame" message also covers one that ended before writing the dump.
    if (!passed.found || early || !exited_cleanly(status))
        return Err{std::string(passed.found ? "the program failed" : "no first frame within 60 s") +
                   " (" + describe_wait_status(status) + "):\n" + file_tail(log)};
    return ms;
}

}  // namespace

Result<StartupFigures, std::string> startup_figures(const std::string& ostrel,
                                                    const std::string& floor,
                                                    const std::string& home, int runs) {
    auto x = start_xvfb();
    if (!x) return Err{x.error()};
    const std::string dump = home + "/first-frame.txt", log = home + "/startup.txt";
    const auto env = window_environment(x.value().display, home, {"OSTREL_TEXT_DUMP=" + dump});
    std::vector<double> help, base, first, paint;
    std::string failure;
    for (int i = 0; i < runs && failure.empty(); ++i) {
        const auto h = exec_to_exit({ostrel, "--help"}, env, log);
        const auto f = exec_to_exit({floor}, env, log);
        // A build that did not log its first paint in the first run is not
        // waited for again.
        const auto p = exec_to_first_frame(ostrel, env, dump, log, i == 0 || !paint.empty());
        // All three ran before any is checked; the first failure in the order help, floor, first
        // frame is the one reported.
        if (!h) failure = h.error();
        if (failure.empty() && !f) failure = f.error();
        if (failure.empty() && !p) failure = p.error();
        if (!failure.empty()) break;
        help.push_back(h.value());
        base.push_back(f.value());
        first.push_back(p.value().pass_ms);
        if (p.value().paint_ms) paint.push_back(*p.value().paint_ms);
    }
    terminate(x.value().pid);
    if (!failure.empty()) return Err{failure};
    StartupFigures s{median(help), median(base), median(first), std::nullopt};
    // With 5 runs where the first logged its paint but the third timed out, `paint` holds 4 times,
    // so this figure stays empty.
    if (paint.size() == first.size()) s.first_paint_ms = median(paint);
    return s;
}

}  // namespace ostrel::bench
