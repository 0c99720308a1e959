#pragma once
// The first lines of every benchmark's output, so that a reader can judge its
// figures: the machine's load average as the run starts and the code path
// measured.
#include <string>

namespace ostrel::bench {

// Prints "load average at start: 1m 5m 15m" and "code path: the sample loops
// on <instruction set>" followed by `more` when it is not empty.
void print_run_context(const std::string& more = "");

}  // namespace ostrel::bench
