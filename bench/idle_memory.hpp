#pragma once
// Resident memory of programs left idle with their window open: each runs
// under its own Xvfb, all at once, and each is sampled at the same times
// after its start, once it has painted.
#include <string>
#include <vector>

#include "bench/windowed_program.hpp"
#include "common/result.hpp"

namespace ostrel::bench {

// When to sample, in minutes after the start; first < second.
struct IdleMinutes {
    double first = 1, second = 10;
};

// "1,10": two positive numbers of minutes, the second larger.
Result<IdleMinutes, std::string> parse_idle_minutes(const std::string& text);

struct IdleSamples {
    double first_mib = 0, second_mib = 0;

    double growth_mib_per_minute(const IdleMinutes& at) const {
        return (second_mib - first_mib) / (at.second - at.first);
    }
};

// One sample pair per program, in their order. Fails when a program does
// not paint before the first sample, ends before the last, or does not exit
// cleanly when asked to.
Result<std::vector<IdleSamples>, std::string> idle_memory(
    const std::vector<WindowedProgram>& programs, const IdleMinutes& at);

}  // namespace ostrel::bench
