// The `ostrel` command: blocks SIGINT, SIGTERM and SIGHUP and ignores
// SIGPIPE, then becomes the program beside it (ostrel-app). The program links
// close to two hundred libraries, and on a busy machine the dynamic loader
// spends hundreds of milliseconds before the program's own main can do the
// same; a SIGTERM in that time, or a closed terminal's SIGHUP, would end it by
// the default action. Linked statically, this launcher takes them at once,
// and exec keeps the block, a signal that arrives meanwhile (which the
// program's signal watcher then takes) and the ignored SIGPIPE. Right after,
// it opens the standard descriptors that were closed, which the program
// keeps too.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "standalone/standard_descriptors.hpp"

namespace {

constexpr char kProgram[] = "ostrel-app";

// The program's path: this executable's directory and kProgram.
bool program_path(char (&path)[PATH_MAX]) {
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr || std::size_t(slash + 1 - path) + sizeof kProgram > sizeof path)
        return false;
    std::memcpy(slash + 1, kProgram, sizeof kProgram);
    return true;
}

}  // namespace

int main(int, char** argv) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    ostrel::open_standard_descriptors();
    char path[PATH_MAX];
    if (!program_path(path)) {
        std::fprintf(stderr, "ostrel: cannot find its own executable: %s\n", std::strerror(errno));
        return 127;
    }
    execv(path, argv);
    std::fprintf(stderr, "ostrel: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}
