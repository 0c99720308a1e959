/*
 * Prints the message after "fatal:", flushes standard error, then aborts.
 */
#include "common/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace ostrel {

void fatal(const char* message) noexcept {
    std::fprintf(stderr, "fatal: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ostrel
