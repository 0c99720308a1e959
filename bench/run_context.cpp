/*
 * Prints the run's context: the first three fields of /proc/loadavg, or "unknown" when they cannot
 * be read, then the sample loops' instruction set and any note.
 */
#include "bench/run_context.hpp"

#include <cstdio>
#include <fstream>

#include "ostrel-dsp/simd_path.hpp"

namespace ostrel::bench {

void print_run_context(const std::string& more) {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (in >> one >> five >> fifteen)
        std::printf("load average at start: %s %s %s\n", one.c_str(), five.c_str(),
                    fifteen.c_str());
    else
        std::printf("load average at start: unknown\n");
    std::printf("code path: the sample loops on %s%s%s\n", simd_path_name(simd_path_of_cpu()),
                more.empty() ? "" : "; ", more.c_str());
    // Flushed so these lines come out before anything written afterwards.
    std::fflush(stdout);
}

}  // namespace ostrel::bench
