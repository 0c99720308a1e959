/*
 * Starts a set of windowed programs, waits for each one to paint, then reads each one's resident
 * memory at two times counted from its own start, and stops them all. idle_memory starts the runs
 * in order and stops starting at the first failure. measure waits for painting up to the first
 * sample time, then sample sleeps until each run's due time in turn and checks that the run is
 * still up. Every started run is stopped whatever happened, and a stop failure replaces the result
 * only when sampling had succeeded.
 */
#include "bench/idle_memory.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "bench/child_process.hpp"

namespace ostrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Converts fractional minutes to clock ticks, for example 0.5 minutes gives 30 s after
// run.started.
Clock::time_point after(const WindowedRun& run, double minutes) {
    return run.started + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::ratio<60>>(minutes));
}

// Each run's resident memory at `minutes` after its start; the runs started
// together, so they are taken in turn.
Result<std::vector<double>, std::string> sample(std::vector<WindowedRun>& runs, double minutes) {
    std::vector<double> mib;
    for (WindowedRun& run : runs) {
        // When a run's due time has already passed, sleep_until returns at once, so that run is
        // read late rather than skipped.
        std::this_thread::sleep_until(after(run, minutes));
        const auto up = check_running(run);
        if (!up) return Err{up.error()};
        const auto rss = resident_mib(run.pid);
        if (!rss) return Err{run.name + ": " + rss.error()};
        mib.push_back(rss.value());
    }
    return mib;
}

Result<std::vector<IdleSamples>, std::string> measure(std::vector<WindowedRun>& runs,
                                                      const IdleMinutes& at) {
    for (WindowedRun& run : runs) {
        // A run that has not painted by its first sample time fails the whole measurement.
        const auto painted = await_painted(run, after(run, at.first));
        if (!painted) return Err{painted.error() + " before the first sample"};
    }
    const auto first = sample(runs, at.first);
    if (!first) return Err{first.error()};
    const auto second = sample(runs, at.second);
    if (!second) return Err{second.error()};
    std::vector<IdleSamples> out;
    // Both sample vectors hold one entry per run in run order, so index i pairs the same program's
    // two readings.
    for (std::size_t i = 0; i < runs.size(); ++i)
        out.push_back({first.value()[i], second.value()[i]});
    return out;
}

}  // namespace

// Accepts only "A,B" with nothing after B, finite values and 0 < A < B. For example "1,10x" leaves
// `end` on the x, and ",10" leaves `end` at the start, so both are refused.
Result<IdleMinutes, std::string> parse_idle_minutes(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    const double first = std::strtod(s, &end);
    const bool comma = end != s && *end == ',';
    const char* rest = comma ? end + 1 : end;
    const double second = comma ? std::strtod(rest, &end) : 0;
    if (!comma || end == rest || *end != '\0' || !std::isfinite(first) || !std::isfinite(second) ||
        first <= 0 || second <= first)
        return Err{"\"" + text + "\" is not two minutes FIRST,SECOND with 0 < FIRST < SECOND"};
    return IdleMinutes{first, second};
}

Result<std::vector<IdleSamples>, std::string> idle_memory(
    const std::vector<WindowedProgram>& programs, const IdleMinutes& at) {
    std::vector<WindowedRun> runs;
    std::string failure;
    for (const WindowedProgram& p : programs) {
        auto run = start_windowed(p);
        if (!run) {
            failure = run.error();
            break;
        }
        runs.push_back(std::move(run.value()));
    }
    // When a start failed, the runs already started are still stopped below, and the start error
    // is kept.
    auto samples = failure.empty() ? measure(runs, at)
                                   : Result<std::vector<IdleSamples>, std::string>(Err{failure});
    for (WindowedRun& run : runs) {
        const auto stopped = stop_windowed(run);
        // Only the first error survives: a stop failure never overwrites an earlier one.
        if (!stopped && samples) samples = Err{stopped.error()};
    }
    return samples;
}

}  // namespace ostrel::bench
